// Fuzz target: the command language's parser, as a script file or the prompt
// hands it a text. Properties: no crash or sanitizer finding, whatever the
// text; a text that parses is complete (the prompt runs it).
#include "FuzzHost.h"

#include "lang/Interpreter.h"
#include "lang/Syntax.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zinnor::lang::syntax::Program program;
    zinnor::lang::syntax::SyntaxError error;
    const bool parsed = zinnor::lang::syntax::parse(
        text, std::make_shared<const std::string>("fuzz"), 1, program, error);
    if (!parsed && error.message.rfind("syntax error: ", 0) != 0)
        zfuzz::broken("a syntax error without its prefix: " + error.message);
    if (parsed && !zinnor::lang::Interpreter::isComplete(text))
        zfuzz::broken("a text that parses is not complete");
    if (parsed != zinnor::lang::Interpreter::parses(text))
        zfuzz::broken("parse and Interpreter::parses disagree");
    return 0;
}
