#pragma once
// Texts between the core (UTF-8 in std::string) and Qt, and naming a made widget.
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
