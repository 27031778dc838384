// Parsing a text in direct mode and in tape mode, and what differs between the two.
#pragma once

#include <string>

#include "vozarezaz.h"

// Empty when both modes agree on the text under the options: the same
// status and error record (code, line, column, message), and when both
// succeed, the same documents node for node (store_difference). Else what
// differs. recorder, when given, receives the writer of the tape-mode
// document's tape (zrn_yt_recorder), or -1 when that parse gave none.
std::string tape_mode_difference(const std::string &text, const zarnel_parse_options &options,
                                 int *recorder = nullptr);
