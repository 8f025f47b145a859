// Rendering a licence of 200 KB into lines at the terms page's length, and
// tokenizing it alone, with Google Benchmark. The renderer has no system
// headers, so this builds natively (tools/bench/richtext_bench.sh).
#include <benchmark/benchmark.h>

#include <string>

#include "skin/richtext/rich_text_renderer.h"
#include "skin/richtext/rich_text_tokenizer.h"

namespace {

const size_t kLicenceBytes = 200 * 1024;
const int kTermsLineLength = 57;

// A licence of about kLicenceBytes: sections of a heading, paragraphs,
// breaks, entities, a comment and an ordered list with a nested unordered
// one, with words of several lengths and some non-ASCII letters.
std::string Licence() {
  static const char* const kWords[] = {"the",      "licence",   "agreement", "player",
                                       "software", "Übersicht", "shall",     "not",
                                       "be",       "copied",    "distributed", "or",
                                       "modified", "without",   "prior",     "written"};
  std::string text;
  unsigned seed = 2026;
  auto words = [&](int count) {
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += kWords[(seed >> 16) % 16];
      text += ' ';
    }
  };
  for (int section = 1; text.size() < kLicenceBytes; ++section) {
    text += "<h2>Section " + std::to_string(section) + "</h2>\n<p>";
    words(60);
    text += "&quot;Terms&quot; &lt;here&gt;<br/>";
    words(40);
    text += "</p>\n<!-- revised -->\n<ol start=\"" + std::to_string(section) + "\">";
    for (int item = 0; item < 4; ++item) {
      text += "<li>";
      words(25);
      text += "<ul type=\"circle\"><li>";
      words(12);
      text += "</li></ul></li>\n";
    }
    text += "</ol>\n";
  }
  return text;
}

void RenderLicence(benchmark::State& state) {
  const std::string licence = Licence();
  size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    skin::RenderRichTextLines(licence, kTermsLineLength, [&lines](const std::wstring&) { ++lines; });
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * licence.size());
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(RenderLicence)->Unit(benchmark::kMillisecond);

void TokenizeLicence(benchmark::State& state) {
  const std::string licence = Licence();
  for (auto _ : state) {
    skin::CRichTextTokenizer tokenizer(licence);
    size_t tokens = 0;
    while (tokenizer.Next().type != skin::kRichEnd) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * licence.size());
}
BENCHMARK(TokenizeLicence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
