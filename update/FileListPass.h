#pragma once
// The pass over an accepted file list: each record judged against the card, the files that are not
// proven good fetched and written, the progress posted to the main window. Runs on the update run's
// worker thread, on the run's exchange client (whose cookies tie the file requests to the list).
#include <vector>

#include "update/FileEntry.h"

class CHttpClient;
struct TaskParams;

class FileListPass {
 public:
  FileListPass(TaskParams& params, CHttpClient& exchange, std::vector<FileEntry>& list);

  // Goes through the records in order and stops at the first error, after showing its message.
  // True when every record was handled.
  bool Run();

  // Records found to need their file, counted before each fetch was tried.
  int Fetched() const { return m_fetched; }
  // A record named "table.css" needed its file.
  bool StylesheetNeeded() const { return m_stylesheetNeeded; }

 private:
  bool CardCopyIsGood(FileEntry& record, class CatalogueFile& catalogue);
  bool FetchRecord(int index, FileEntry& record);
  void ReportSkipped();

  TaskParams& m_params;
  CHttpClient& m_exchange;
  std::vector<FileEntry>& m_list;
  int m_fetched = 0;
  bool m_stylesheetNeeded = false;
};
