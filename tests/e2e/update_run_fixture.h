// An update run end to end: a release made by the release builder and served
// by the stand-in distributor server on 127.0.0.1, a portable installation
// with a branded Launcher.exe and the stand-in game client, and the built
// launcher run on it as a player would.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/release_builder.h"
#include "support/servers.h"
#include "support/temp_folder.h"

namespace e2e {

// Bytes that do not compress, so that a pack is as large as its files.
std::string NoiseBytes(size_t count, uint32_t seed);

// The size of the file; 0 when it cannot be read.
uint64_t FileSize(const std::wstring& path);

// The client of the test releases: a few files in three packs, the first
// large enough to arrive in several blocks.
std::vector<test::TreeFile> ClientFiles();
// The pack description for ClientFiles with that modification.
std::string Description(const std::string& modification);

// One ranged request of the server's log: the file asked for (the URL path
// without the update path and query) and where its range begins.
struct FileRequest {
  std::string file;
  uint32_t begin;
};
inline bool operator==(const FileRequest& a, const FileRequest& b) {
  return a.file == b.file && a.begin == b.begin;
}
inline std::ostream& operator<<(std::ostream& out, const FileRequest& r) {
  return out << r.file << "@" << r.begin;
}
// The ranged requests among the lines of a server's request log, from line
// first on.
std::vector<FileRequest> FileRequestsIn(const std::vector<std::string>& lines, size_t first = 0);

class UpdateRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The release of client into the served update folder, with launcher
  // when not empty, packed as description says (Description (modification)
  // when empty).
  void BuildRelease(const std::vector<test::TreeFile>& client, const std::string& modification,
                    const std::wstring& launcher = std::wstring());
  // The same with a pack description of the test's own.
  void BuildReleaseFrom(const std::vector<test::TreeFile>& client, const std::string& description,
                        const std::wstring& launcher = std::wstring());
  // A branded copy of the built launcher that finds the server: SERVER_URL
  // (serverUrls_, or the server alone), UPDATE_PATH and extra "NAME=value"
  // arguments of Brand.exe.
  std::wstring BrandLauncher(const std::wstring& out, const std::wstring& extra = std::wstring());
  // The portable installation: Launcher.exe (the given copy), guest.dat,
  // and client's files (the stand-in client among them).
  void MakeInstallation(const std::wstring& launcher, const std::vector<test::TreeFile>& client);
  // The release of client installed as a player has it: a branded
  // launcher, client's files and the release's manifest recorded as
  // applied. Returns that manifest.
  std::string InstallRelease(const std::vector<test::TreeFile>& client,
                             const std::string& modification);

  // Starts install\Launcher.exe and waits until it has ended.
  long RunLauncher(const std::wstring& arguments = std::wstring());
  // Waits until condition holds (a guard against a hang only).
  static bool WaitFor(const std::function<bool()>& condition);
  // The text of every launcher log of the installation, one after another,
  // also while a launcher writes its own.
  std::string Logs() const;
  // The same for the logs below folder.
  static std::string LogsIn(const std::wstring& folder);
  // The pack and launcher requests since the last call.
  std::vector<FileRequest> NewFileRequests();
  // The part file name of the pack file in the installation's "tmp".
  std::wstring PartFile(const std::string& pack) const;
  std::string PackBytes(const std::string& pack) const;
  // The installation holds every file of client, byte for byte (a large
  // one that differs is told by its size).
  void ExpectInstalled(const std::vector<test::TreeFile>& client) const;
  // The command line the stand-in client was started with; empty when it
  // was not started. Closes the client.
  std::string ClientCommandLine();
  void CloseClient();

  test::TempFolder root_;
  std::wstring release_;  // served as /game/
  std::wstring install_;
  test::DistributorServer server_;
  // The servers BrandLauncher writes, in their order; empty: server_ alone.
  std::vector<std::string> serverUrls_;
  size_t requestsSeen_ = 0;
  int releases_ = 0;
};

}  // namespace e2e
