#include "update/FileListPass.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app/ProgressBoard.h"
#include "app/TaskParams.h"
#include "app/TextCatalogue.h"
#include "net/CHttpClient.h"
#include "platform/os/FileSystem.h"
#include "platform/os/TextConvert.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFormat.h"
#include "update/CardFiles.h"
#include "update/CardPath.h"
#include "update/CatalogueFile.h"
#include "update/UpdateExchange.h"

namespace {

enum : int {
  kTextDownloadFailedTransport = 55,
  kTextDownloadTooShort = 56,
  kTextDownloadBadMarker = 57,
  kTextCannotCreateFile = 58,
  kTextContentLength = 59,
  kTextFileWritten = 60,
  kTextDownloadingFile = 64,
};

// The card file's length, 0 when it cannot be had (no such file, a folder).
std::uint64_t CardFileLength(std::string_view cardPath) {
  std::error_code ec;
  const auto length = std::filesystem::file_size(CardPathToFs(cardPath), ec);
  return ec ? 0 : static_cast<std::uint64_t>(length);
}

void ShowCannotCreate(int number) {
  AfxMessageBox(FormatText(GetText(kTextCannotCreateFile), number));
}

}  // namespace

FileListPass::FileListPass(TaskParams& params, CHttpClient& exchange, std::vector<FileEntry>& list)
    : m_params(params), m_exchange(exchange), m_list(list) {}

bool FileListPass::Run() {
  RemoveStaleTemporariesOfList(m_list);
  CatalogueFile catalogue = OpenCatalogue();
  for (size_t i = 0; i < m_list.size(); ++i) {
    FileEntry& record = m_list[i];
    if (!CommitBefore(record)) return false;
    const bool good = CardCopyIsGood(record, catalogue);
    g_progressBoard.SetFileName(Utf8ToWide(EntryBaseName(record)));
    if (good) {
      ReportSkipped();
      continue;
    }
    if (!FetchRecord(static_cast<int>(i), record)) return false;
  }
  return CommitStaged();
}

bool FileListPass::CommitStaged() {
  const AtomicFileBatch::CommitResult result = m_batch.Commit();
  const std::vector<int> staged = std::move(m_stagedIndexes);
  m_stagedIndexes.clear();
  if (result.ok) return true;
  ShowCannotCreate(staged.at(result.firstFailed) + 1);
  return false;
}

bool FileListPass::CommitBefore(const FileEntry& record) {
  if (m_batch.StagedFiles() == 0) return true;
  const bool full = m_batch.StagedFiles() >= kBatchFiles || m_batch.StagedBytes() >= kBatchBytes;
  return full || m_batch.TouchesStaged(CardPathToFs(EntryPath(record))) ? CommitStaged() : true;
}

bool FileListPass::CardCopyIsGood(FileEntry& record, CatalogueFile& catalogue) {
  const std::string_view path = EntryPath(record);
  const std::uint64_t length = CardFileLength(path);
  // A card file of 4 GiB or more can never match a 32-bit size.
  if (length != record.size) return false;
  if (record.catalogueCheck == 0) {
    const auto digest = FileDigest(path);
    return digest && *digest == record.digest;
  }
  if (!catalogue) return false;
  const auto listed = FindInCatalogue(catalogue, record);
  if (!listed || listed->stamp != record.stamp) return false;
  const auto digest = FileDigest(path);
  if (!digest || *digest != listed->digest) return false;
  record.digest = *digest;
  return true;
}

void FileListPass::ReportSkipped() {
  ++g_progressBoard.done;
  g_progressBoard.fileSize = 0;
  g_progressBoard.filePercent = 0;
  g_progressBoard.PostOverallAcknowledged(m_params.hWnd);
  g_progressBoard.PostFile(m_params.hWnd);
  g_progressBoard.WaitOverallAcknowledged();
}

bool FileListPass::FetchRecord(int index, FileEntry& record) {
  const std::string_view path = EntryPath(record);
  if (EntryBaseName(record) == "table.css") m_stylesheetNeeded = true;
  ++m_fetched;

  std::wstring widePath = Utf8ToWide(path);
  if (widePath.size() > 248) widePath.resize(248);
  g_progressBoard.fileSize = record.size;
  g_progressBoard.filePercent = 0;
  g_progressBoard.AppendStatusText(GetText(kTextDownloadingFile) + widePath);
  g_progressBoard.PostOverallAndWait(m_params.hWnd);

  // The files of the records before this one are put in place before any failure is shown.
  if (RequestFile(m_exchange, index) != 0) {
    if (CommitStaged()) AfxMessageBox(GetText(kTextDownloadFailedTransport));
    return false;
  }
  const ReplyBytes reply = ReplyOf(m_exchange);
  if (reply.size() <= 2) {
    if (CommitStaged()) AfxMessageBox(GetText(kTextDownloadTooShort));
    return false;
  }
  g_progressBoard.AppendStatusText(FormatText(GetText(kTextContentLength), static_cast<long long>(reply.size() - 2)));
  g_progressBoard.PostOverallAndWait(m_params.hWnd);
  if (CheckFileReply(reply) != FileReplyCheck::FileOk) {
    if (CommitStaged()) AfxMessageBox(GetText(kTextDownloadBadMarker));
    return false;
  }
  // A body that ends where the server closed the connection, with no length announced, looks complete
  // to the transport however much of it arrived. Written, the cut file would be reported as updated,
  // and its digest would enter the catalogue, which would then vouch for it in every later run.
  if (reply.size() - 2 != record.size) {
    if (CommitStaged()) AfxMessageBox(GetText(kTextDownloadTooShort));
    return false;
  }

  if (!IsPathInsideCard(path) || IsProgramExecutablePath(path)) {
    if (CommitStaged()) ShowCannotCreate(index + 1);
    return false;
  }
  // Until they are put in place, staged files hold room beside the old copies they replace: on a card
  // too full for the batch, a folder or file that cannot be made is tried once more after the commit.
  int folderError = CreatePathDirectories(widePath);
  if (folderError != 0 && m_batch.StagedFiles() > 0) {
    if (!CommitStaged()) return false;
    folderError = CreatePathDirectories(widePath);
  }
  if (folderError != 0) {
    if (CommitStaged()) ShowCannotCreate(index + 1001);
    return false;
  }
  // The file appears under its name only when it is complete, so a failed or interrupted write
  // leaves the card's copy as it was (what an interrupted run left beside it went before the pass).
  const std::filesystem::path target = CardPathToFs(path);
  const auto content = reply.subspan(2);
  const std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
  bool staged = m_batch.Stage(target, bytes);
  if (!staged && m_batch.StagedFiles() > 0) {
    if (!CommitStaged()) return false;
    staged = m_batch.Stage(target, bytes);
  }
  if (!staged) {
    ShowCannotCreate(index + 1);
    return false;
  }
  m_stagedIndexes.push_back(index);
  if (const auto digest = FileDigestAt(*m_batch.StagedFile(target))) record.digest = *digest;

  g_progressBoard.AppendStatusText(GetText(kTextFileWritten));
  ++g_progressBoard.done;
  g_progressBoard.PostOverallAndWait(m_params.hWnd);
  g_progressBoard.SetFileName(L"");
  g_progressBoard.fileSize = 0;
  g_progressBoard.filePercent = 0;
  g_progressBoard.PostFile(m_params.hWnd);
  return true;
}
