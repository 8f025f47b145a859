/*
 * Implements a blocking, single-instance named byte pipe that can serve as either end. Create
 * makes the server instance under a DACL limited to the process's user, SYSTEM and the
 * Administrators, and it rejects a name that another instance already holds. Connect opens an
 * existing pipe as its client and retries while the pipe is busy. Write and ReadExact move whole
 * byte blocks, and Close tears down whichever end is open. The handle, name and server flag are
 * set and cleared together, so Name and IsOpen always describe the same role.
 */
#include "core/pipe_endpoint.h"

#include <sddl.h>

#include <memory>

namespace core {

namespace {

// Both pipe buffers hold 1024 bytes. A busy pipe is waited for up to 10000 ms on each of 5 connect
// attempts.
const DWORD kPipeBufferBytes = 1024;
const DWORD kBusyWaitMs = 10000;
const int kConnectAttempts = 5;

// "S-1-5-21-..." of the process's own user; empty on failure.
std::wstring OwnUserSid() {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return L"";
  CScopedHandle token(rawToken);
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  // The first call only asks for the size of TokenUser; a size of zero means the token could not
  // be queried.
  if (!size) return L"";
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  if (!::GetTokenInformation(token.Get(), TokenUser, buffer.get(), size, &size)) return L"";
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
    return L"";
  // The string from ConvertSidToStringSidW is local memory; owner frees it after the returned
  // wstring has copied the text.
  CScopedLocalMemory owner(text);
  return text;
}

// A protected DACL admitting only the user, SYSTEM and the Administrators.
bool MakeRestrictedDescriptor(CScopedLocalMemory& descriptor) {
  const std::wstring user = OwnUserSid();
  if (user.empty()) return false;
  // In SDDL, D:P is a protected DACL that takes no inherited entries. Each (A;;GA;;;X) grants
  // generic all to X, where X is the user's SID, SY (LocalSystem) or BA (built-in Administrators).
  const std::wstring sddl = L"D:P(A;;GA;;;" + user + L")(A;;GA;;;SY)(A;;GA;;;BA)";
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &made, nullptr))
    return false;
  descriptor.Reset(made);
  return true;
}

}  // namespace

bool CPipeEndpoint::Connect(const std::wstring& name) {
  Close();
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    // Identification only: a server could otherwise act with this client's
    // (elevated) rights.
    HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      handle_.Reset(pipe);
      name_ = name;
      server_ = false;
      return true;
    }
    // Only ERROR_PIPE_BUSY is retried. After the wait, the last error is set back to busy, so
    // running out of attempts reports busy rather than the wait's own result.
    if (::GetLastError() != ERROR_PIPE_BUSY) return false;
    ::WaitNamedPipeW(name.c_str(), kBusyWaitMs);
    ::SetLastError(ERROR_PIPE_BUSY);
  }
  return false;
}

bool CPipeEndpoint::Create(const std::wstring& name) {
  // Creating the same name again on the server end that already holds it does nothing, so a
  // connected or waiting client keeps its pipe.
  if (handle_.IsValid() && server_ && name == name_) return true;
  Close();
  CScopedLocalMemory descriptor;
  if (!MakeRestrictedDescriptor(descriptor)) return false;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  HANDLE pipe = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kPipeBufferBytes, kPipeBufferBytes, 0,
      &attributes);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  // The scoped handle closes the new pipe on the failure path below. Release hands the pipe to
  // handle_ only once the instance check has passed.
  CScopedFileHandle created(pipe);
  // Not every system honours FILE_FLAG_FIRST_PIPE_INSTANCE (Wine creates
  // another instance): the count of instances must be this one alone.
  DWORD instances = 0;
  if (!::GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) ||
      instances != 1) {
    created.Close();
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  handle_.Reset(created.Release());
  name_ = name;
  server_ = true;
  return true;
}

bool CPipeEndpoint::Write(const void* bytes, DWORD length) {
  DWORD written = 0;
  if (!::WriteFile(handle_.Get(), bytes, length, &written, nullptr)) return false;
  return written == length;
}

bool CPipeEndpoint::ReadExact(void* buffer, DWORD length) {
  BYTE* next = static_cast<BYTE*>(buffer);
  DWORD total = 0;
  while (total < length) {
    DWORD read = 0;
    // Each read asks only for the bytes still missing. ERROR_MORE_DATA counts as a partial read:
    // its bytes are added and reading goes on.
    const BOOL ok = ::ReadFile(handle_.Get(), next + total, length - total, &read, nullptr);
    if (!ok && ::GetLastError() != ERROR_MORE_DATA) return false;
    // A successful read of zero bytes means the other end has closed. It is reported as
    // ERROR_HANDLE_EOF instead of looping forever.
    if (ok && read == 0) {
      ::SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    total += read;
  }
  return true;
}

void CPipeEndpoint::Close() {
  if (handle_.IsValid()) {
    ::FlushFileBuffers(handle_.Get());
    if (server_) ::DisconnectNamedPipe(handle_.Get());
  }
  handle_.Close();
  name_.clear();
  server_ = false;
}

}  // namespace core
