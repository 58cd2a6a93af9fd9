#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/richedit/RTFParser.h"

namespace {

struct TToken {
  int Kind;
  std::string Text;
  int32_t Parameter;
};

std::vector<TToken> Tokens(const std::string& aRTF) {
  TRTFParser parser(aRTF);
  std::vector<TToken> tokens;
  for (int kind = parser.TokenKind(); kind != rtEndOfInput; kind = parser.NextToken())
    tokens.push_back({kind, parser.TokenText(), parser.Parameter()});
  return tokens;
}

}  // namespace

TEST(RTFParserTest, TokenKindsTextsAndParameters) {
  const auto t = Tokens("{\\fs23 Hi\\'e9\\par\\u-3913?x\\\\y\\{z}");
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0].Kind, rtGroup);
  EXPECT_EQ(t[1].Text, "fs");
  EXPECT_EQ(t[1].Parameter, 23);
  EXPECT_EQ(t[2].Text, "Hi");
  EXPECT_EQ(t[3].Kind, rtText);
  EXPECT_EQ(t[3].Text, "\xE9");
  EXPECT_EQ(t[4].Text, "par");
  EXPECT_EQ(t[5].Text, "u");
  EXPECT_EQ(t[5].Parameter, -3913);
  EXPECT_EQ(t[6].Text, "?x");  // the text after a parameter is kept
  EXPECT_EQ(t[7].Text, "\\y");
  EXPECT_EQ(t[8].Text, "{z");
  EXPECT_EQ(t[9].Text, "}");
}

TEST(RTFParserTest, RawDoubleByteCharactersKeepTheirTrailByte) {
  // Big5 characters whose trail bytes are a backslash and a brace.
  const auto t = Tokens("{\\rtf1\\ansicpg950 \xB3\x5C\xA5\x5C\xA4\x7B!}");
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[3].Text, "\xB3\x5C\xA5\x5C\xA4\x7B!");
  EXPECT_EQ(Tokens("{\\rtf1\\ansicpg1252 \xB3\x5C\\par}").at(3).Text, "\xB3");
}

TEST(RTFParserTest, SkippedAndStarredDestinations) {
  const auto t = Tokens("{\\rtf1{\\header top {nested}}{\\*\\generator Me;}body}");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[3].Kind, rtGroup);
  EXPECT_EQ(t[3].Text, "}");  // the header group, as its close
  EXPECT_EQ(t[4].Text, "{");
  EXPECT_EQ(t[5].Kind, rtGroup);
  EXPECT_EQ(t[5].Text, "\\*\\generator Me;}");
  EXPECT_EQ(t[6].Text, "body");
}

TEST(RTFParserTest, TextBoxesOpenAndBinaryDataHidesNoBrace) {
  // A drawing object's text box reaches the caller; the picture in it is skipped whole, though
  // its binary data hold braces and a backslash.
  const std::string picture = std::string("{\\pict\\bin4 ") + "}\\{x" + "}";
  const auto t = Tokens("{\\*\\do\\dptxbx{\\dptxbxtext " + picture + "boxed\\par}\\dpx10}after");
  std::string texts;
  for (const TToken& token : t)
    if (token.Kind == rtText) texts += token.Text + "|";
  EXPECT_EQ(texts, "boxed|after|");
  EXPECT_EQ(Tokens("{\\*\\docvar x}y").at(1).Kind, rtGroup);  // other starred destinations stay skipped
}

TEST(RTFParserTest, FontAndColourTables) {
  TRTFParser parser("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset136 \\'b7\\'73\\'b2\\'d3;}{\\f2 Arial{\\*\\falt Helv};}}"
                    "{\\colortbl;\\red255\\green0\\blue0; \\red0\\green0\\blue128;}x}");
  while (parser.TokenKind() != rtText) parser.NextToken();
  EXPECT_EQ(parser.TokenText(), "x");
  ASSERT_EQ(parser.Fonts().size(), 2u);
  EXPECT_EQ(parser.FontNameAt(0), "\xB7\x73\xB2\xD3");
  EXPECT_EQ(parser.Fonts()[0].Charset, 136);
  EXPECT_EQ(parser.FontByNumber(2)->Name, "Arial");
  EXPECT_EQ(parser.ColorAt(1), TColor(0x0000FF));
  EXPECT_EQ(parser.ColorAt(2), TColor(0x800000));  // the blank between entries is passed over
  EXPECT_THROW(parser.ColorAt(3), EStringListError);
  EXPECT_THROW(parser.FontNameAt(5), EStringListError);
}

TEST(RTFParserTest, BrokenInputEndsTheStream) {
  // Cut inside a table, a skipped group, an escape and a control word; stray bytes; \bin past the end.
  for (const std::string& rtf : std::vector<std::string>{"{\\rtf1{\\fonttbl{\\f0 Ari", "{\\colortbl;\\red12", "{\\info{\\title x",
                                "ab\\'4", "\\", "{\\b", "\\bin999999 x", std::string("a\0b", 3), "}}}}\xff\x80"}) {
    TRTFParser parser(rtf);
    int guard = 0;
    while (parser.NextToken() != rtEndOfInput) ASSERT_LT(++guard, 100) << rtf;
  }
}

TEST(RTFParserTest, NestingDeeperThanTheLimitFails) {
  const std::string rtf(TRTFParser::MaxDepth + 1, '{');
  EXPECT_THROW(
      {
        TRTFParser deep(rtf);
        while (deep.NextToken() != rtEndOfInput) {
        }
      },
      ERTFError);
}

TEST(RTFParserTest, StatesCopyFormattingButNotTheListItem) {
  TRTFParser parser("");
  auto state = std::make_unique<TRTFState>();
  state->Bold = true;
  state->ListItemOpen = true;
  state->ListIndent = 12;
  auto copy = parser.PushState(std::move(state));
  EXPECT_TRUE(copy->Bold);
  EXPECT_FALSE(copy->ListItemOpen);
  EXPECT_EQ(copy->ListIndent, 0);
  EXPECT_TRUE(parser.PopState()->ListItemOpen);
  EXPECT_EQ(parser.PopState(), nullptr);
}
