#pragma once
// The record a worker fills and the main window shows. One instance lives for the whole process.
//
// Hand-over: for the status text and the counters the worker changes the fields, sets the message's
// acknowledgement flag, posts, and waits until the window has taken the values and cleared the flag;
// it changes nothing meanwhile. The wait blocks on the flag (an atomic wait), it does not spin. The two
// strings are guarded by a lock of their own, because the update run also changes the file name under
// unacknowledged posts while the window may be reading the previous one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/ui/WinTypes.h"

class ProgressBoard {
 public:
  std::atomic<int32_t> overallAck{0};
  std::atomic<int32_t> total{0};
  std::atomic<int32_t> done{0};
  std::atomic<uint32_t> fileSize{0};
  std::atomic<uint32_t> filePercent{0};
  std::atomic<int32_t> fileAck{0};

  std::wstring StatusText() const;
  // What a reader that holds the first `length` characters of generation `generation` of the status
  // text lacks: the characters appended since (appended true), or the whole text when it was replaced
  // since (appended false). Generations start at 1; 0 asks for the whole text. Workers append to the
  // text once per file, so a reader that copied the whole text each time would copy in all the square
  // of a long log.
  struct StatusTextUpdate {
    std::wstring text;
    bool appended = false;
    uint64_t generation = 0;
  };
  StatusTextUpdate StatusTextSince(uint64_t generation, size_t length) const;
  void SetStatusText(const std::wstring& text);
  void AppendStatusText(const std::wstring& text);
  std::wstring FileName() const;
  void SetFileName(const std::wstring& name);

  // Worker side. The waiting forms return when the window has cleared the flag, or at once when the
  // message could not be posted (the window is gone).
  void PostOverallAndWait(HWND window);
  void PostOverall(HWND window);
  void PostFileAndWait(HWND window);
  void PostFile(HWND window);
  // The two halves of PostOverallAndWait, for a worker that posts something else in between.
  void PostOverallAcknowledged(HWND window);
  void WaitOverallAcknowledged();

  // Window side: the values are taken, the worker may go on.
  void AcknowledgeOverall();
  void AcknowledgeFile();

  // Everything back to zero and empty, as at the start of the process.
  void Reset();

 private:
  static void PostAcknowledged(std::atomic<int32_t>& ack, HWND window, UINT message);
  static void WaitAcknowledged(std::atomic<int32_t>& ack);
  static void Acknowledge(std::atomic<int32_t>& ack);

  mutable std::mutex m_textLock;
  std::wstring m_fileName;
  std::wstring m_statusText;
  uint64_t m_statusGeneration = 1;  // grows when the text is replaced rather than appended to
};

extern ProgressBoard g_progressBoard;

// libcurl progress hooks; `clientp` is the worker's TaskParams. Both return 0: the transfer goes on.
// Overall counters in kibibytes of a single download, posted without waiting.
int OnClientDownloadProgress(void* clientp, double dltotal, double dlnow, double ultotal, double ulnow);
// The current file's percentage, posted and acknowledged only when its whole number grows.
int OnFileDownloadProgress(void* clientp, double dltotal, double dlnow, double ultotal, double ulnow);
