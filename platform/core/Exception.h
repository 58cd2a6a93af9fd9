#pragma once
#include <stdexcept>
#include <string>

// Root of every error the system raises: a class with a message, as the
// class library's Exception. Subclasses add nothing but their identity.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char* what() const noexcept override { return FMessage.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }

private:
  std::string FMessage;
};

// Declares an exception class `Name` deriving from `Parent` that reports its own class name.
#define DECLARE_EXCEPTION(Name, Parent)                                  \
  class Name : public Parent {                                           \
  public:                                                                \
    using Parent::Parent;                                                \
    const char* ClassName() const override { return #Name; }             \
  }
