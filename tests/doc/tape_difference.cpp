/*
 * Parses one text in both modes and reports the first mismatch, going from status to error record
 * to document to nodes. The tape document's nodes are built when zrn_doc_dom asks for them, so the
 * check that it holds none has to come before that call. The result is a string, so both documents
 * can be freed before it is returned.
 */
#include "tape_difference.h"

#include <cstring>
#include <sstream>

#include "core/error.h"
#include "doc/parse.h"
#include "store_support.h"
#include "ytape/tape.h"

namespace {

struct outcome {
  zarnel_document *doc = nullptr;
  int status = -1;
  zrn_error error{};
};

outcome parse(const std::string &text, const zarnel_parse_options &options, zrn_parse_mode mode) {
  outcome o;
  // The error record outlives a parse on its thread, so it is cleared first and then copied: the
  // second parse would otherwise overwrite the first one's message.
  zrn_error_clear(zrn_tls_error());
  o.doc = zrn_parse_impl(&zrn_system_allocator, text.data(), text.size(), &options, false, &o.status, mode);
  o.error = *zrn_tls_error();
  return o;
}

}  // namespace

std::string tape_mode_difference(const std::string &text, const zarnel_parse_options &options, int *recorder) {
  outcome direct = parse(text, options, zrn_parse_mode::direct);
  outcome tape = parse(text, options, zrn_parse_mode::tape);
  // Read while the tape document is alive; -1 covers both no document and a document without a
  // tape.
  if (recorder) *recorder = tape.doc && tape.doc->tape ? tape.doc->tape->recorder : -1;
  std::ostringstream out;
  if (direct.status != tape.status) {
    out << "status " << direct.status << " directly, " << tape.status << " on the tape ("
        << direct.error.message << " / " << tape.error.message << ")";
  } else if (direct.status != ZARNEL_OK &&
             (direct.error.code != tape.error.code || direct.error.line != tape.error.line ||
              direct.error.column != tape.error.column ||
              std::strcmp(direct.error.message, tape.error.message) != 0)) {
    out << "error " << direct.error.code << " at " << direct.error.line << ":" << direct.error.column << " '"
        << direct.error.message << "' directly, " << tape.error.code << " at " << tape.error.line << ":"
        << tape.error.column << " '" << tape.error.message << "' on the tape";
  } else if ((direct.doc == nullptr) != (tape.doc == nullptr)) {
    out << "a document in one mode only";
  } else if (direct.doc) {
    if (direct.doc->dom == nullptr || tape.doc->dom != nullptr || tape.doc->tape == nullptr)
      out << "the tape-mode document holds nodes before it is asked for them";
    // The stores are compared only when nothing was reported above, which keeps the first finding
    // as the whole answer.
    const zrn_dom *a = zrn_doc_dom(direct.doc), *b = zrn_doc_dom(tape.doc);
    if (!b)
      out << "the tape's nodes cannot be built: " << zrn_tls_error()->message;
    else if (out.str().empty())
      out << store_difference(*a, *b);
  }
  zarnel_document_free(direct.doc);
  zarnel_document_free(tape.doc);
  return out.str();
}
