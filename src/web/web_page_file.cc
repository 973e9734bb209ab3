#include "web/web_page_file.h"

#include "files/break_flag.h"
#include "files/file_rewrite.h"
#include "files/run_error.h"
#include "files/whole_file.h"
#include "files/writer_turn.h"
#include "web/web_page.h"

namespace doortally {

void WriteWebPage(const std::string& bulletin_path, const ResolvedPath& page) {
  File bulletin =
      OpenIgnoringCase(DirectoryOf(bulletin_path), BaseNameOf(bulletin_path), Access::kRead);
  if (page.info && SameFile(bulletin.Stat(), *page.info)) {
    RaiseRefusal(kAccessDenied, FileOp::kReplace, page.path, "it is the bulletin it would show",
                 "name another file as the page");
  }
  // Before the turn's lock file is made beside it, as for a bulletin.
  if (page.info && !page.info->IsPlainFile()) {
    RaiseRefusal(kAccessDenied, FileOp::kReplace, page.path, "not a plain file",
                 "name a plain file, or none, as the page");
  }
  WriterTurn turn(page);
  turn.Take();
  const std::string text = WebPageOf(ReadWholeFile(std::move(bulletin)), BaseNameOf(bulletin_path));
  FileRewrite rewrite(ResolvedPath{page.path, turn.file_info()}, turn.lock_file());
  rewrite.file().Write(text.data(), text.size());
  ThrowIfBreakRequested();  // until the commit a break leaves the old page
  rewrite.Commit();
}

}  // namespace doortally
