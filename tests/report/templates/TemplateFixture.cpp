/*
 * Builds a report on a form with two small in-memory data pipelines, moves templates in and out of
 * it as text or binary, and prints it to a recording device. Classes have to be registered before
 * a template is loaded, which TLiveReport ensures through its TRuntimeClasses member, built before
 * the constructor body runs. Load and Save go through the report's own template object, and Print
 * collects the texts from the recorded pages.
 */
#include "tests/report/templates/TemplateFixture.h"

#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/db/DBClient.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppTextsReg.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppPageRequest.h"
#include "report/components/ppSubRpt.h"

// Templates refer to handlers by these strings, so they must match the names written in the
// template texts.
IMPLEMENT_CLASSINFO(template_test::TTemplateForm,
                    (TClassInfo::Define<template_test::TTemplateForm, TComponent>("TTemplateForm")
                         .Handler("DrawCommandClick", &template_test::TTemplateForm::DrawCommandClick)
                         .Handler("DrawCommandCreate", &template_test::TTemplateForm::DrawCommandCreate)
                         .Handler("GetMemo", &template_test::TTemplateForm::GetMemo)
                         .Handler("Notify", &template_test::TTemplateForm::Notify)))

namespace template_test {

TRuntimeClasses::TRuntimeClasses() {
  ppSetTemplateFactory(&ppCreateReportTemplate);
  ppRegisterTextComponents();
  ppRegisterGraphicComponents();
  ppRegisterSubReports();
}

// Undoes the registrations in reverse order; the template factory stays set.
TRuntimeClasses::~TRuntimeClasses() {
  ppUnRegisterSubReports();
  ppUnRegisterGraphicComponents();
  ppUnRegisterTextComponents();
}

namespace {

// Chains data set, data source and pipeline, all owned by the form, so nothing is freed here. For
// "Lines" and 2 it makes cdsLines, dsLines and plLines with the records "Item 1" and "Item 2". The
// fields must be defined before CreateDataSet, and records can be added only after it.
TppDBPipeline* MakePipeline(TComponent& aForm, const std::string& aName, int aCount) {
  auto* data = new TClientDataSet(&aForm);
  data->SetName("cds" + aName);
  data->FieldDefs().Add("N", TFieldType::ftInteger, 0);
  data->FieldDefs().Add("Name", TFieldType::ftString, 20);
  data->CreateDataSet();
  for (int i = 1; i <= aCount; ++i) data->AppendRecord({Variant(i), Variant("Item " + std::to_string(i))});
  auto* source = new TDataSource(&aForm);
  source->SetName("ds" + aName);
  source->SetDataSet(data);
  auto* pipeline = new TppDBPipeline(&aForm);
  pipeline->SetName("pl" + aName);
  pipeline->SetUserName(aName);
  pipeline->SetDataSource(source);
  return pipeline;
}

}  // namespace

TLiveReport::TLiveReport() {
  Records = MakePipeline(Form, "Records", 3);
  Lines = MakePipeline(Form, "Lines", 2);
  Report = new TppReport(&Form);
  Report->SetName("ppReport1");
}

TLiveReport::~TLiveReport() = default;

void LoadTemplate(TppReport& aReport, const std::string& aTemplate) {
  TStringStream stream(aTemplate);
  static_cast<TppTemplate*>(aReport.GetTemplate())->LoadFromStream(stream);
}

std::string SaveTemplate(TppReport& aReport, TppFormatType aFormat) {
  auto* tpl = static_cast<TppTemplate*>(aReport.GetTemplate());
  // The format stays set on the template after the save.
  tpl->SetFormat(aFormat);
  TStringStream stream;
  tpl->SaveToStream(stream);
  return stream.DataString();
}

TRecordingDevice* PrintAll(TppReport& aReport, TComponent& aOwner) {
  auto* device = new TRecordingDevice(&aOwner);
  device->SetPublisher(aReport.Publisher());
  TppPageRequest request;
  request.SetPageSetting(TppPageSettingType::psAll);
  device->SetPageRequest(&request);
  device->RequestPages();
  return device;
}

void TLiveReport::Load(const std::string& aTemplate) { LoadTemplate(*Report, aTemplate); }

std::string TLiveReport::Save(TppFormatType aFormat) { return SaveTemplate(*Report, aFormat); }

std::vector<std::string> TLiveReport::Print() {
  // Frees the device of the previous Print, so a reference taken from Device() is good only until
  // the next call.
  delete FDevice;
  FDevice = PrintAll(*Report, Form);
  std::vector<std::string> texts;
  for (int p = 0; p < FDevice->PageCount(); ++p)
    for (int i = 0; i < FDevice->Page(p).DrawCommandCount(); ++i)
      if (auto* t = dynamic_cast<const TppDrawText*>(FDevice->Page(p).DrawCommands(i))) texts.push_back(t->GetText());
  return texts;
}

std::string ToBinary(const std::string& aText) {
  TStringStream input(aText);
  TStringStream output;
  ObjectTextToBinary(input, output);
  // One zero byte is added after the converted data, so the result is a byte longer than what
  // ObjectTextToBinary wrote.
  return output.DataString() + std::string(1, '\0');
}

std::string ToText(const std::string& aBinary) {
  TStringStream input(aBinary);
  TStringStream output;
  ObjectBinaryToText(input, output);
  return output.DataString();
}

}  // namespace template_test
