// The output files that batches built through the main window. After a batch the window still
// holds the last prompt's text and file, so a window build over one of these files asks first
// (see frmMain::cmdConstructWavFromString_Click).
#pragma once

#include <string>
#include <unordered_set>

namespace construction {

class BatchWrittenFiles {
  public:
    // Records a file a batch built, named as its construction wrote it (absolute; see
    // frmMain's constructionPath).
    void add(const std::string& path);
    // True when a build to the path would replace a recorded file: the same name, or the same
    // name in the same folder reached by another spelling (a linked folder, "./", ".."). A
    // link at the name itself is not followed, since a build replaces the link, not its target.
    bool contains(const std::string& path) const;
    bool empty() const { return paths_.empty(); }
    void clear();

  private:
    std::unordered_set<std::string> paths_;   // as the batch named them
    std::unordered_set<std::string> entries_; // the real folder, then the name
};

} // namespace construction
