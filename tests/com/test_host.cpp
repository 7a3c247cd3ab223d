// A host process for the tests: creates the component by program id through the
// registry, as an application would, and reports what it saw on standard output.
// Exit status 0 when created, 3 when creation failed, 2 for a wrong command line.
#include <iostream>

#include "platform/com/create_object.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace pqcom;
  try {
    ComPtr<IDispatch> component = CreateObject(argv[1]);
    PutProperty(component.get(), "ConnectString", Variant("sqlite3://db=demo.db"));
    std::cout << "ConnectString=" << GetProperty(component.get(), "ConnectString").ToText() << "\n";
    try {
      CallMethod(component.get(), "GetNumber", {Variant("<x/>")});
      std::cout << "GetNumber=0\n";
    } catch (const ComError& e) {
      std::cout << "GetNumber=" << e.number() << "\n";
    }
    return 0;
  } catch (const ComError& e) {
    std::cout << "error " << e.number() << " " << e.text() << "\n";
    return 3;
  }
}
