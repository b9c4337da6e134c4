// The session's files: one file by two names is refused whatever the names,
// the report is not touched until it is written whole, the log is on disk
// line by line, and a log whose reader went away costs neither the session
// nor its report.
#include "session_files.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Googletest builds a new fixture object for each test, so a test works in its own dir_. The exact
// listings compared through names() rely on that directory starting empty.
class SessionFilesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
  // directory.
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // The stream is a temporary: it is closed at the end of the statement, so the text is in the
  // file before the next line of the test runs.
  void write(const std::string& name, const std::string& text) const { std::ofstream(dir_.path(name)) << text; }

  // readdir promises no order, which does not matter while the tests expect at most one entry. A
  // directory that cannot be opened gives an empty list.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    DIR* folder = opendir(dir_.str().c_str());
    if (folder == nullptr) return found;
    while (const dirent* entry = readdir(folder))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") found.push_back(entry->d_name);
    closedir(folder);
    return found;
  }

  scratch::Dir dir_{"tastomat-files"};
};

TEST_F(SessionFilesTest, OneFileByAnotherNameIsRefusedAndTheLogKept) {
  write("F", "earlier log\n");
  // The link's target is relative and is resolved from the link's own directory, so L leads to F
  // beside it.
  ASSERT_EQ(symlink("F", dir_.path("L").c_str()), 0);
  // A hard link shares the inode of F, and no tidying of the path can show that H and F are one
  // file.
  ASSERT_EQ(link(dir_.path("F").c_str(), dir_.path("H").c_str()), 0);
  ASSERT_EQ(mkdir(dir_.path("sub").c_str(), 0755), 0);
  const std::string log = dir_.path("F");
  for (const std::string& report :
       {dir_.str() + "/./F", dir_.str() + "//F", dir_.path("L"), dir_.path("H"), dir_.path("sub") + "/../F",
        std::string(log)}) {
    SCOPED_TRACE(report);
    SessionFiles files;
    std::string error;
    // The result tells the refusals apart: 2 for one file given twice, 1 for a file that cannot be
    // written, 0 for success.
    EXPECT_EQ(files.open(log, report, &error), 2);
    EXPECT_NE(error.find("same file"), std::string::npos) << error;
    // The old text must survive the refusal, so the log may not be emptied before the two names
    // are compared.
    EXPECT_EQ(dir_.read("F"), "earlier log\n");
  }
  rmdir(dir_.path("sub").c_str());
}

TEST_F(SessionFilesTest, ALogFileTheOpeningMadeIsComparedToo) {
  SessionFiles files;
  std::string error;
  // Neither name exists beforehand, so there is nothing to compare until the log has been created.
  // The refusal must then remove it again.
  EXPECT_EQ(files.open(dir_.path("new"), dir_.str() + "/./new", &error), 2);
  EXPECT_TRUE(names().empty()) << "the log made for the check stays behind";
}

TEST_F(SessionFilesTest, TheReportIsUntouchedUntilItIsWrittenWholeInItsPlace) {
  write("report.json", "earlier report\n");
  // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement
  // that did not take over the old mode would show below.
  ASSERT_EQ(chmod(dir_.path("report.json").c_str(), 0640), 0);
  SessionFiles files;
  std::string error;
  // An empty log name means a session without a log.
  ASSERT_EQ(files.open("", dir_.path("report.json"), &error), 0) << error;
  EXPECT_EQ(dir_.read("report.json"), "earlier report\n");
  EXPECT_EQ(names(), std::vector<std::string>{"report.json"}) << "a file besides the report at start";
  ASSERT_TRUE(files.finish("{\"new\": 1}\n", &error)) << error;
  EXPECT_EQ(dir_.read("report.json"), "{\"new\": 1}\n");
  EXPECT_EQ(names(), std::vector<std::string>{"report.json"}) << "the temporary file stays behind";
  struct stat status;
  ASSERT_EQ(stat(dir_.path("report.json").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(SessionFilesTest, AReportThroughALinkReplacesTheLinkedFile) {
  write("target.json", "earlier\n");
  ASSERT_EQ(symlink("target.json", dir_.path("link.json").c_str()), 0);
  SessionFiles files;
  std::string error;
  ASSERT_EQ(files.open("", dir_.path("link.json"), &error), 0) << error;
  // Renaming a new file onto the link's own name would replace the link and leave target.json as
  // it was; the checks below rule out both.
  ASSERT_TRUE(files.finish("now\n", &error)) << error;
  EXPECT_EQ(dir_.read("target.json"), "now\n");
  char target[64] = "";
  // readlink adds no terminating zero. The zeroed array and the size less one provide it.
  ASSERT_GT(readlink(dir_.path("link.json").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "target.json");
}

TEST_F(SessionFilesTest, UnwritableFilesAreRefusedAtStartWithTheirReason) {
  SessionFiles log_files, report_files;
  std::string error;
  EXPECT_EQ(log_files.open(dir_.path("no/such/log"), "", &error), 1);
  EXPECT_EQ(error, "tastomat: cannot write '" + dir_.path("no/such/log") + "': No such file or directory");
  EXPECT_EQ(report_files.open("", dir_.path("no/r.json"), &error), 1);
  EXPECT_EQ(error, "tastomat: cannot write '" + dir_.path("no/r.json") + "': No such file or directory");
}

TEST_F(SessionFilesTest, EachLogLineIsInTheFileAtOnce) {
  SessionFiles files;
  std::string error;
  ASSERT_EQ(files.open(dir_.path("log"), dir_.path("report"), &error), 0) << error;
  files.log("{\"n\":1}");
  // The log is read while files is still open, so a line waiting in a buffer of the process would
  // be missing here.
  EXPECT_EQ(dir_.read("log"), "{\"n\":1}\n");
  files.log("{\"n\":2}");
  EXPECT_EQ(dir_.read("log"), "{\"n\":1}\n{\"n\":2}\n");
  ASSERT_TRUE(files.finish("r\n", &error)) << error;
  EXPECT_EQ(dir_.read("report"), "r\n");
}

// A FIFO nobody reads is refused at once rather than waited for; one that is
// read takes the log, and when its reader goes the session keeps its report.
TEST_F(SessionFilesTest, AFifoWithoutReaderIsRefusedAndALostReaderCostsOnlyTheLog) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGPIPE ends the process when it writes to a FIFO without a reader. Ignored, it
  // lets the write fail with an error instead.
  sigaction(SIGPIPE, &ignore, &previous);  // as the program does at start
  ASSERT_EQ(mkfifo(dir_.path("fifo").c_str(), 0600), 0);
  {
    SessionFiles files;
    std::string error;
    EXPECT_EQ(files.open(dir_.path("fifo"), "", &error), 1);
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
  }
  // With O_NONBLOCK a FIFO opens for reading at once even without a writer. The reader has to be
  // there before files.open, which refuses the FIFO otherwise.
  const int reader = ::open(dir_.path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SessionFiles files;
  std::string error;
  ASSERT_EQ(files.open(dir_.path("fifo"), dir_.path("report"), &error), 0) << error;
  files.log("first");
  char got[16] = "";
  // Six bytes are the five of "first" and the newline that log() adds.
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  close(reader);
  testing::internal::CaptureStderr();
  files.log("second");
  // A second line after the loss shows that the message is given once and not per line.
  files.log("third");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "tastomat: the log stopped: nothing reads '" + dir_.path("fifo") + "' any more; the session goes on\n");
  // finish() returns false because the log was lost, yet the report is written. The error stays
  // empty since the loss was already told on stderr.
  EXPECT_FALSE(files.finish("report\n", &error));
  EXPECT_EQ(error, "") << "said twice";
  EXPECT_EQ(dir_.read("report"), "report\n");
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(SessionFilesTest, AReportFifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(dir_.path("fifo").c_str(), 0600), 0);
  const int reader = ::open(dir_.path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SessionFiles files;
  std::string error;
  ASSERT_EQ(files.open("", dir_.path("fifo"), &error), 0) << error;
  ASSERT_TRUE(files.finish("whole\n", &error)) << error;
  char got[16] = "";
  // The bytes arrive at the reader opened earlier, so the report went into the FIFO itself and not
  // into a new file put in its place.
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "whole\n");
  close(reader);
  EXPECT_EQ(names(), std::vector<std::string>{"fifo"});
}

TEST_F(SessionFilesTest, WriteFileWholeLeavesTheFileAsItWasWhenItCannot) {
  write("state.json", "kept\n");
  std::string error;
  ASSERT_TRUE(write_file_whole(dir_.path("state.json"), "replaced\n", &error)) << error;
  EXPECT_EQ(dir_.read("state.json"), "replaced\n");
  EXPECT_FALSE(write_file_whole(dir_.path("missing/state.json"), "x", &error));
  EXPECT_NE(error.find("missing/state.json"), std::string::npos) << error;
  // Neither the successful write nor the failed one may leave a temporary file behind.
  EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
}

}  // namespace
