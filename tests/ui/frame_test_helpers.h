#pragma once
// What the frame tests share: driving fields as a user does, and recording stand-ins for the
// clipboard, the browser and input boxes.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <QVBoxLayout>

#include <string>
#include <string_view>
#include <vector>

#include "test_doubles.h"
#include "uiservices.h"

namespace uitest {

// Gives the widget the focus, which leaves the field that had it (its exit runs).
inline void FocusTo(QWidget* widget) {
    widget->setFocus();
    QApplication::processEvents();
}

// Lays the frame out above an edit outside it, shows the window and answers that edit, to which
// the focus goes when a test leaves the frame.
inline QLineEdit* ShowWithOutsideEdit(QWidget& window, QWidget* frame) {
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(frame);
    layout->addWidget(outside);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return outside;
}

// Focuses the edit, selects its text and types over it; an empty text deletes the selection.
inline void SelectAndType(QLineEdit* edit, const QString& text) {
    FocusTo(edit);
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// Focuses the edit and types over it: a masked field digit by digit from its start, a free
// field over its selected text.
inline void TypeOver(QLineEdit* edit, const QString& text) {
    FocusTo(edit);
    if (edit->inputMask().isEmpty()) {
        edit->selectAll();
    } else {
        edit->deselect();
        edit->setCursorPosition(0);
    }
    QTest::keyClicks(edit, text);
}

class RecordingClipboard final : public ClipboardService {
public:
    void SetText(const std::string& text) override { set.push_back(text); }
    std::string Text() const override { return set.empty() ? std::string() : set.back(); }
    std::vector<std::string> set;
};

class RecordingBrowser final : public BrowserService {
public:
    bool Open(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

// Records the captions and default texts of input boxes beside the scripted prompter's prompts.
class CaptionPrompter final : public zbtest::ScriptedPrompter {
public:
    std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override {
        captions.emplace_back(caption);
        defaults.emplace_back(defaultText);
        return ScriptedPrompter::InputBox(caption, prompt, defaultText);
    }
    std::vector<std::string> captions;
    std::vector<std::string> defaults;
};

}  // namespace uitest
