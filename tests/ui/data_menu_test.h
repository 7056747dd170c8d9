#pragma once
// A test fixture over a list, a stand-in window and the four menus made as the window makes
// them; the derived fixture fills the list.
#include <gtest/gtest.h>

#include "../outside/scripted_simbad.h"
#include "data_menu_rig.h"
#include "lookupcommands.h"
#include "menu_test_helpers.h"
#include "session.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_support.h"

namespace uitest {

template <class PrompterType>
class DataMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    DataMenuTest() { model_.SetSource(&list_); }
    ~DataMenuTest() override { model_.SetSource(nullptr); }

    // Makes the shown system with this id current.
    void Select(int id) {
        for (int i = 0; i < list_.ShownCount(); ++i)
            if (list_.ShownSystem(i)->GetID() == id) list_.SetCurrent(i);
        ASSERT_EQ(list_.Proxy().System()->GetID(), id);
    }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    FakeMainWindow hooks_{list_};
    PrompterType prompter_;
    zbtest::ScriptedSimbad simbad_;
    zb::InlineFetchRunner runner_;
    DataMenuRig rig_{session_, prompter_, hooks_, simbad_, runner_};
};

}  // namespace uitest
