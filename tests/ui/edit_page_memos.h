#pragma once
// The memos of the main window's edit pages: where each is, its caption and page as the window
// names them, and the text of the system it holds.
#include <QPlainTextEdit>

#include <functional>
#include <string>
#include <vector>

#include "stardataedit.h"
#include "starsystem.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"
#include "zorbetmain.h"

namespace uitest {

struct EditPageMemo {
    const char* caption;
    int page;          // 0 Names, 1 Components, 2 Fiction
    int componentTab;  // on the components page; -1 elsewhere
    const char* place;
    std::function<QPlainTextEdit*(TZorbetMainForm&)> memo;
    std::function<std::string(const zb::StarSystem&)> held;
};

// The system notes, political status, extra notes and the first component's notes.
inline std::vector<EditPageMemo> EditPageMemos() {
    return {
        {"System Notes", 0, -1, "Names page", [](TZorbetMainForm& f) { return f.SystemPage->SystemNotesMemo; },
         [](const zb::StarSystem& s) { return s.Notes(); }},
        {"Political Status", 2, -1, "Fiction page",
         [](TZorbetMainForm& f) { return f.FictionPage->PoliticalStatusMemo; },
         [](const zb::StarSystem& s) { return s.PoliticalStatus(); }},
        {"Extra Notes", 2, -1, "Fiction page", [](TZorbetMainForm& f) { return f.FictionPage->ExtraNotesMemo; },
         [](const zb::StarSystem& s) { return s.ExtraNotes(); }},
        {"Notes", 1, 0, "Components page, Star 1",
         [](TZorbetMainForm& f) { return f.StarDataCoreFrame->StarNoteEdit; },
         [](const zb::StarSystem& s) { return s.GetStar(1)->Notes(); }},
    };
}

}  // namespace uitest
