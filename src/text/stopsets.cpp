/*
 * Defines the shared stop sets, initialized before any dynamic initializer can run.
 */
#include "text/stopsets.h"

constinit const zrn_stopset zrn_break_stopset = zrn_stopset_build("\n\r");
constinit const zrn_stopset zrn_plain_stop_block = zrn_stopset_build("\n\r#:");
// Nine members, so the last, }, takes a second nibble-table pair.
constinit const zrn_stopset zrn_plain_stop_flow = zrn_stopset_build("\n\r#,:[]{}");
constinit const zrn_stopset zrn_norm_break_leads = zrn_stopset_build("\xC2\xE2");
