#pragma once
// Texts between the core (UTF-8 in std::string) and Qt, and making named widgets.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QString>

#include <string>
#include <string_view>

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// The widget with its object name set, so windows and tests find it by the name.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label of fixed text for a field beside or below it.
inline QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

// A named edit with room for the given number of digits and the frame around them.
inline QLineEdit* DigitsEdit(QWidget* parent, const char* name, int digits) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    return edit;
}

// A one-line label for a text that may be long (a file path, a status or failure line): it
// never widens its window; a text that does not fit is shortened with "..." (in its middle by
// default, which keeps a path's file name; at its end for a status line, whose start says
// what happened), line breaks show as " - ", and the whole text is the tool tip. Text set or
// read through this class is the whole text; ShownText is what the label shows.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle)
        : QLabel(parent), mode_(mode) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        SetFullText(text);
    }
    void SetFullText(const QString& text) {
        full_ = text;
        QString tip = text;
        tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setToolTip(tip);
        Fit();
    }
    // These hide QLabel's, so that no caller sets or reads a shortened text by mistake.
    void setText(const QString& text) { SetFullText(text); }
    void clear() { SetFullText(QString()); }
    QString text() const { return full_; }
    const QString& FullText() const { return full_; }
    QString ShownText() const { return QLabel::text(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() {
        QString line = full_;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
        line.replace(QLatin1Char('\n'), QStringLiteral(" - "));
        line.replace(QLatin1Char('\r'), QStringLiteral(" - "));
        QLabel::setText(fontMetrics().elidedText(line, mode_, qMax(contentsRect().width(), 40)));
    }
    Qt::TextElideMode mode_;
    QString full_;
};
