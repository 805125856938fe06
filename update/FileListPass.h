#pragma once
// The pass over an accepted file list: each record judged against the card, the files that are not
// proven good fetched and written, the progress posted to the main window. Runs on the update run's
// worker thread, on the run's exchange client (whose cookies tie the file requests to the list).
#include <cstdint>
#include <vector>

#include "platform/os/FileBatch.h"
#include "update/FileEntry.h"

class CHttpClient;
struct TaskParams;

class FileListPass {
 public:
  FileListPass(TaskParams& params, CHttpClient& exchange, std::vector<FileEntry>& list);

  // Goes through the records in order and stops at the first error, after showing its message.
  // True when every record was handled. Either way, every file reported written is in place on the
  // card when it returns.
  bool Run();

  // Records found to need their file, counted before each fetch was tried.
  int Fetched() const { return m_fetched; }
  // A record named "table.css" needed its file.
  bool StylesheetNeeded() const { return m_stylesheetNeeded; }

 private:
  bool CardCopyIsGood(FileEntry& record, class CatalogueFile& catalogue);
  bool FetchRecord(int index, FileEntry& record);
  void ReportSkipped();
  // Puts the staged files in place. On failure shows text 58 for the first record whose file could
  // not be put in place (the files of the records before it are in place) and returns false.
  bool CommitStaged();
  // Commits first when the batch is full or the record's path meets a staged file.
  bool CommitBefore(const FileEntry& record);

  // Fetched files are written in batches flushed together; a batch is put in place before anything
  // reads the card again or the pass ends, and is never bigger than these.
  static constexpr std::size_t kBatchFiles = 1024;
  static constexpr std::uint64_t kBatchBytes = 64 * 1024 * 1024;

  TaskParams& m_params;
  CHttpClient& m_exchange;
  std::vector<FileEntry>& m_list;
  AtomicFileBatch m_batch;
  std::vector<int> m_stagedIndexes;  // the list index of each staged file, in staging order
  int m_fetched = 0;
  bool m_stylesheetNeeded = false;
};
