/*
 * Holds the progress state shared between worker threads and the main window, and implements the
 * flag hand-over. A worker sets an atomic acknowledgement flag, posts a message and waits until
 * the window's handler clears the flag and notifies. The status text carries a generation that
 * grows on every replacement but not on an append, so the window can copy only the new tail. Both
 * libcurl hooks write the counters and post; only the file hook waits, and only when the whole
 * percentage grows.
 */
#include "app/ProgressBoard.h"

#include "app/TaskParams.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/SpinWait.h"

ProgressBoard g_progressBoard;

std::wstring ProgressBoard::StatusText() const {
  std::lock_guard lock(m_textLock);
  return m_statusText;
}

ProgressBoard::StatusTextUpdate ProgressBoard::StatusTextSince(uint64_t generation, size_t length) const {
  std::lock_guard lock(m_textLock);
  // The same generation means the text has only grown, so the reader's first `length` characters
  // are still valid. Example: a reader holding 40 characters of a 55-character text gets the last
  // 15.
  if (generation == m_statusGeneration && length <= m_statusText.size())
    return {m_statusText.substr(length), true, m_statusGeneration};
  return {m_statusText, false, m_statusGeneration};
}

void ProgressBoard::SetStatusText(const std::wstring& text) {
  std::lock_guard lock(m_textLock);
  m_statusText = text;
  // A replacement bumps the generation, so any reader's copy is treated as stale and re-sent
  // whole.
  ++m_statusGeneration;
}

void ProgressBoard::AppendStatusText(const std::wstring& text) {
  std::lock_guard lock(m_textLock);
  // No generation change here: readers of the current generation receive just this tail.
  m_statusText += text;
}

std::wstring ProgressBoard::FileName() const {
  std::lock_guard lock(m_textLock);
  return m_fileName;
}

void ProgressBoard::SetFileName(const std::wstring& name) {
  std::lock_guard lock(m_textLock);
  m_fileName = name;
}

void ProgressBoard::PostAcknowledged(std::atomic<int32_t>& ack, HWND window, UINT message) {
  // The flag is raised before posting, so a window that answers at once cannot have its clear
  // overwritten afterwards.
  ack.store(1);
  // A message that cannot be posted is never acknowledged: do not wait for it.
  if (!PostMessage(window, message, 0, 0)) ack.store(0);
}

void ProgressBoard::WaitAcknowledged(std::atomic<int32_t>& ack) {
  // The window usually answers within microseconds; it is waited for asleep only when it does not.
  if (SpinUntil([&] { return ack.load() == 0; })) return;
  // wait(v) returns once the value differs from v, and may also wake early; the loop reloads until
  // the flag is 0.
  for (int32_t v = ack.load(); v != 0; v = ack.load()) ack.wait(v);
}

void ProgressBoard::Acknowledge(std::atomic<int32_t>& ack) {
  ack.store(0);
  // Wakes a worker asleep in WaitAcknowledged.
  ack.notify_all();
}

void ProgressBoard::PostOverallAndWait(HWND window) {
  PostAcknowledged(overallAck, window, WM_OVERALL_PROGRESS);
  WaitAcknowledged(overallAck);
}
void ProgressBoard::PostOverallAcknowledged(HWND window) { PostAcknowledged(overallAck, window, WM_OVERALL_PROGRESS); }
void ProgressBoard::WaitOverallAcknowledged() { WaitAcknowledged(overallAck); }
// No flag is raised; the handler's acknowledgement then clears a flag that is already 0.
void ProgressBoard::PostOverall(HWND window) { PostMessage(window, WM_OVERALL_PROGRESS, 0, 0); }
void ProgressBoard::PostFileAndWait(HWND window) {
  PostAcknowledged(fileAck, window, WM_FILE_PROGRESS);
  WaitAcknowledged(fileAck);
}
void ProgressBoard::PostFile(HWND window) { PostMessage(window, WM_FILE_PROGRESS, 0, 0); }
void ProgressBoard::AcknowledgeOverall() { Acknowledge(overallAck); }
void ProgressBoard::AcknowledgeFile() { Acknowledge(fileAck); }

void ProgressBoard::Reset() {
  total = 0;
  done = 0;
  fileSize = 0;
  filePercent = 0;
  // Clearing both flags first releases any worker still waiting for the window.
  Acknowledge(overallAck);
  Acknowledge(fileAck);
  std::lock_guard lock(m_textLock);
  m_fileName.clear();
  m_statusText.clear();
  // Bumped so the window's copy of the old text is replaced rather than appended to.
  ++m_statusGeneration;
}

namespace {

// Truncation toward zero; a value outside 32 bits gives the "integer indefinite" INT32_MIN that the
// original hardware conversion gives, instead of undefined behaviour.
int32_t TruncateToInt32(double value) {
  // The bounds are exclusive, so -2147483648.9 still truncates to INT32_MIN; NaN fails the test
  // and gives INT32_MIN too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

uint32_t TruncateToUint32(double value) {
  // NaN and negative values give 0, and anything from 2^32 up gives UINT32_MAX.
  if (!(value >= 0.0)) return 0;
  if (value >= 4294967296.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

}  // namespace

int OnClientDownloadProgress(void* clientp, double dltotal, double dlnow, double, double) {
  auto* params = static_cast<TaskParams*>(clientp);
  // Byte counts go to 32 bits first (truncated), then to kibibytes.
  g_progressBoard.total = TruncateToInt32(dltotal) / 1024;
  // Example: 3000000 bytes gives 2929 KiB, the fraction dropped.
  g_progressBoard.done = TruncateToInt32(dlnow) / 1024;
  g_progressBoard.PostOverall(params->hWnd);
  return 0;
}

int OnFileDownloadProgress(void* clientp, double, double dlnow, double, double) {
  auto* params = static_cast<TaskParams*>(clientp);
  const uint32_t size = g_progressBoard.fileSize;
  if (size == 0) return 0;
  // Example: 512000 of 2048000 bytes gives 25; 0.9 percent truncates to 0 and is not posted.
  const uint32_t percent = TruncateToUint32(dlnow / static_cast<double>(size) * 100.0);
  // Only a higher whole percentage posts, so the worker waits at most once per percentage point of
  // a file.
  if (percent <= g_progressBoard.filePercent) return 0;
  g_progressBoard.filePercent = percent;
  g_progressBoard.PostFileAndWait(params->hWnd);
  return 0;
}
