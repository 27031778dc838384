// CBOR decoding into a document and encoding from it, on the JSON benchmark
// files converted to CBOR, against libcbor (items through cbor_load, its
// streaming decoder with callbacks that keep nothing, and its serializer)
// and nlohmann json's CBOR reader and writer, where the build found them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <vozarezaz.h>

#include "json_inputs.h"

#if VOZAREZAZ_BENCH_LIBCBOR
#include <cbor.h>
#endif
#if VOZAREZAZ_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif

namespace {

// Registers encoding and decoding benchmarks for each input file that loads and converts, then
// runs them. For each index main calls register_file, which turns the JSON text into CBOR with
// to_cbor, stores it in g_items and hands a pointer to that string to the benchmark functions.
// Every library therefore works from the same bytes, those our own encoder wrote. A benchmark
// function prepares its input once and passes json_inputs::measure a lambda that does one round
// and returns whether it succeeded. The count here sizes g_items and limits the indexes used into
// json_inputs::k_files.
constexpr size_t k_cbor_files = 3;  // twitter, citm_catalog, canada

// The items of the benchmark files, made by parsing their JSON and encoding it.
std::string g_items[k_cbor_files];

// Failure is told by a null document or null bytes, not by status, and leaves out unchanged.
bool to_cbor(const std::string &json, std::string *out) {
  int status = -1;
  zarnel_document *doc = zarnel_parse(json.data(), json.size(), &status);
  if (!doc) return false;
  size_t len = 0;
  uint8_t *bytes = zarnel_cbor_encode(doc, 0, &len);
  // The encoded bytes do not depend on the document, so it is released before they are tested and
  // the failing return needs no cleanup of its own.
  zarnel_document_free(doc);
  if (!bytes) return false;
  out->assign(reinterpret_cast<char *>(bytes), len);
  zarnel_free(bytes);
  return true;
}

void bm_decode(benchmark::State &state, const std::string *items) {
  json_inputs::measure(state, *items, [&] {
    int status;
    zarnel_document *doc = zarnel_cbor_decode(items->data(), items->size(), 0, &status);
    zarnel_document_free(doc);
    return doc != nullptr;
  });
}

void bm_encode(benchmark::State &state, const std::string *items) {
  int status;
  // Decoded outside the lambda, so that a round holds the encoding alone.
  zarnel_document *doc = zarnel_cbor_decode(items->data(), items->size(), 0, &status);
  json_inputs::measure(state, *items, [&] {
    size_t len = 0;
    uint8_t *out = zarnel_cbor_encode(doc, 0, &len);
    zarnel_free(out);
    // The items came from this same encoder with the same 0 argument, so encoding them again has
    // to give the same length.
    return out != nullptr && len == items->size();
  });
  zarnel_document_free(doc);
}

#if VOZAREZAZ_BENCH_LIBCBOR
void bm_libcbor_load(benchmark::State &state, const std::string *items) {
  const auto *bytes = reinterpret_cast<cbor_data>(items->data());
  json_inputs::measure(state, *items, [&] {
    cbor_load_result result;
    cbor_item_t *item = cbor_load(bytes, items->size(), &result);
    if (item) cbor_decref(&item);
    return result.error.code == CBOR_ERR_NONE;
  });
}

// The streaming decoder, one head at a time over the whole buffer.
void bm_libcbor_stream(benchmark::State &state, const std::string *items) {
  const auto *bytes = reinterpret_cast<cbor_data>(items->data());
  json_inputs::measure(state, *items, [&] {
    size_t pos = 0;
    while (pos < items->size()) {
      // A container's head is consumed without its elements, which follow as further calls: the
      // bytes 82 01 02, an array of two integers, take three calls of one byte each, and pos ends
      // at 3. A truncated item gives another status and fails the round.
      const cbor_decoder_result r = cbor_stream_decode(bytes + pos, items->size() - pos, &cbor_empty_callbacks, nullptr);
      if (r.status != CBOR_DECODER_FINISHED) return false;
      pos += r.read;
    }
    return true;
  });
}

void bm_libcbor_serialize(benchmark::State &state, const std::string *items) {
  cbor_load_result result;
  cbor_item_t *item = cbor_load(reinterpret_cast<cbor_data>(items->data()), items->size(), &result);
  json_inputs::measure(state, *items, [&] {
    unsigned char *out = nullptr;
    size_t cap = 0;
    // A failed serialization returns length 0, which the comparison below turns into a failed
    // round.
    const size_t len = cbor_serialize_alloc(item, &out, &cap);
    free(out);
    return len == items->size();
  });
  cbor_decref(&item);
}
#endif

#if VOZAREZAZ_BENCH_NLOHMANN
void bm_nlohmann_read(benchmark::State &state, const std::string *items) {
  json_inputs::measure(state, *items, [&] {
    // The true makes bytes left after the item an error; the false turns errors into a discarded
    // value instead of an exception, which the next line tests.
    const nlohmann::json j = nlohmann::json::from_cbor(items->begin(), items->end(), true, false);
    return !j.is_discarded();
  });
}

void bm_nlohmann_write(benchmark::State &state, const std::string *items) {
  const nlohmann::json j = nlohmann::json::from_cbor(items->begin(), items->end(), true, false);
  json_inputs::measure(state, *items, [&] {
    const std::vector<uint8_t> out = nlohmann::json::to_cbor(j);
    return !out.empty();
  });
}
#endif

void register_file(size_t i) {
  std::string json;
  if (!json_inputs::load_file(i, &json)) return;
  if (!to_cbor(json, &g_items[i])) {
    std::fprintf(stderr, "skipping %s: not convertible to CBOR\n", json_inputs::k_files[i]);
    return;
  }
  const std::string name = json_inputs::k_files[i];
  // The benchmarks run after this function has returned, so they get the address of the global
  // string, not of a local.
  const std::string *items = &g_items[i];
  benchmark::RegisterBenchmark(("decode/vozarezaz/" + name).c_str(), bm_decode, items);
#if VOZAREZAZ_BENCH_LIBCBOR
  benchmark::RegisterBenchmark(("decode/libcbor_load/" + name).c_str(), bm_libcbor_load, items);
  benchmark::RegisterBenchmark(("decode/libcbor_stream/" + name).c_str(), bm_libcbor_stream, items);
#endif
#if VOZAREZAZ_BENCH_NLOHMANN
  benchmark::RegisterBenchmark(("decode/nlohmann/" + name).c_str(), bm_nlohmann_read, items);
#endif
  benchmark::RegisterBenchmark(("encode/vozarezaz/" + name).c_str(), bm_encode, items);
#if VOZAREZAZ_BENCH_LIBCBOR
  benchmark::RegisterBenchmark(("encode/libcbor/" + name).c_str(), bm_libcbor_serialize, items);
#endif
#if VOZAREZAZ_BENCH_NLOHMANN
  benchmark::RegisterBenchmark(("encode/nlohmann/" + name).c_str(), bm_nlohmann_write, items);
#endif
}

}  // namespace

int main(int argc, char **argv) {
  for (size_t i = 0; i < k_cbor_files; ++i) register_file(i);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
