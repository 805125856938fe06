// The reply of "/script/get.php": CheckFileReply over any bytes.
//
// Beyond "no crash": the three results and their order (too short before a bad marker), so that an
// empty file can never be delivered and content is taken only behind "BF".
#include "fuzz/FuzzSupport.h"
#include "update/UpdateReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FileReplyCheck check = CheckFileReply(ReplyBytes(data, size));
  const std::string what = koru::fuzz::Printable(koru::fuzz::AsText(data, size));
  if (size <= 2) {
    FUZZ_CHECK(check == FileReplyCheck::FileTooShort, "a reply of 2 bytes or fewer: " + what);
  } else if (data[0] == 'B' && data[1] == 'F') {
    FUZZ_CHECK(check == FileReplyCheck::FileOk, "content behind \"BF\" refused: " + what);
  } else {
    FUZZ_CHECK(check == FileReplyCheck::FileBadMarker, "a reply without \"BF\" taken: " + what);
  }
  return 0;
}
