/*
 * Wires a CUrlSelector to the fixture. The constructor sets the key text and routes every log
 * piece into the log string. Init parses the configuration into a document the fixture owns and
 * hands its root to the selector together with CudPath. TakeLog empties the log it returns.
 */
#include "download/selector_fixture.h"

namespace test {

const char kCudKey[] = "7B31F09CE2A85D6B3FC07E91A4D26E58";

std::string ConfigCud(const std::string& faceChildren, const std::string& after) {
  return "<ClientUpdateData><Face id=\"talvex\">" + faceChildren + "</Face>" + after +
         "</ClientUpdateData>";
}

SelectorFixture::SelectorFixture() {
  selector.SetKeyText(kCudKey);
  download::CudLogCallback callback;
  callback.object = this;
  callback.function = &SelectorFixture::Collect;
  selector.SetLogCallback(callback);
}

void SelectorFixture::Collect(void* fixture, const std::string& text, bool endOfLine) {
  // Pieces without endOfLine are appended bare, so one log line can arrive in several parts.
  static_cast<SelectorFixture*>(fixture)->log += endOfLine ? text + "\n" : text;
}

bool SelectorFixture::Init(const std::string& config, bool debug,
                           const download::UrlList* slotUrls) {
  if (config_.Parse(config.c_str()) != tinyxml2::XML_SUCCESS) return false;
  return selector.Init(config_.RootElement(), slotUrls, CudPath(), debug);
}

bool SelectorFixture::WriteCud(const std::string& text) const {
  return WriteFileBytes(CudPath(), text);
}

std::string SelectorFixture::TakeLog() {
  std::string taken;
  taken.swap(log);
  return taken;
}

}  // namespace test
