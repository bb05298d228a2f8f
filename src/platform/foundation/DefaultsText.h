#pragma once

// The text of the settings file, as the program reads and writes it. Include from .cpp files only
// (it holds JSON values).

#include "platform/foundation/Json.h"

#include <map>
#include <string>

namespace orvane::platform {

// What a settings file's text holds that can be used, and why the rest cannot.
//
// The file is one JSON object of settings. Each setting is read on its own, so that one value that
// cannot be used (a number too large for a double, one nested too deep, a broken list) is set aside
// and every setting around it kept; past a damaged place between or inside settings (a stray byte,
// a key without quotes) reading takes up again at the next setting; a text that breaks off keeps
// what came before. Only a value the text holds whole is kept: a number is whole only where a comma
// or the object's closing brace follows it, never the end of the text, padding or a stray byte.
struct DefaultsText {
    std::map<std::string, Json> values;
    // Why some of the text could not be used, as the rest of a sentence about the file ("is cut off
    // before its end"); empty when all of it was read.
    std::string problem;

    static DefaultsText read(std::string text);
    // The text a settings file holds for `values`: compact, so the file grows with what it holds
    // and not with how deep it nests.
    static std::string write(const std::map<std::string, Json>& values);
};

} // namespace orvane::platform
