// The line notation of the public YAML test suite's test.event files, one
// line per event: "+STR", "+DOC ---", "+MAP {} &a <tag>", "=VAL &a <tag> :text",
// "=ALI *a", ...
#ifndef VOZAREZAZ_TOOLS_EVENT_TEXT_H
#define VOZAREZAZ_TOOLS_EVENT_TEXT_H

#include <string>

#include <vozarezaz.h>

// Appends the event's line, without a line break, to out. A kind outside the
// known ones appends "?EVENT <kind>", a line no expectation can match.
void event_text_append(std::string &out, const zarnel_event &event);

#endif
