#pragma once

#include <string>
#include <string_view>

#include "utils/colortable.hpp"

// The colour file: its default texts, loading the colour table, and the 16-colour rewrite.
namespace utils {

// The colour file's text written when the file is missing, and used under --nocolorconf.
extern const std::string_view defaultColorText;

// The colour file's text the 16-colour mode writes over a colour file this run created.
extern const std::string_view defaultColorText16;

// The colour table a colour-file text defines: one entry per non-empty line, named by its
// first blank-separated field, coloured by the next three (missing or unparsable ones are
// 0); later lines win. Never fails.
ColorTable parseColors(std::string_view text);

// Creates the colour folder and file when the start-up queries found them missing (the file
// whole or not at all, never over an existing one), then fills `colors` from the file, or
// from defaultColorText under --nocolorconf. Failures leave the table empty, silently.
void Initcolor();

// When the start-up query found the colour file missing, puts defaultColorText16 in it once
// per run: over the file this run created, or as a new file when there is still none.
// Failures are ignored.
void writeColorFile16();

// True while a writeColorFile16 of this run may still write: the folder is needed until then.
bool ColorFileRewritePending();

}  // namespace utils
