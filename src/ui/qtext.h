#pragma once
// Texts between the core (UTF-8 in std::string) and Qt, and making named widgets.
#include <QFontMetrics>
#include <QLineEdit>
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

// A named edit with room for the given number of digits and the frame around them.
inline QLineEdit* DigitsEdit(QWidget* parent, const char* name, int digits) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    return edit;
}
