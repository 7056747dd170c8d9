#include "uiservices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "df_strings.h"

void QtClipboard::SetText(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }

std::string QtClipboard::Text() const { return QGuiApplication::clipboard()->text().toStdString(); }

bool QtBrowser::Open(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // Only web pages: the address never names a program or a local file.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

std::string WebSearchAddress(std::string_view text, const WebSearchSettings& settings) {
    std::string address = settings.address;
    address += address.find('?') == std::string::npos ? "?q=" : "&q=";
    // A blank of the designation goes as "+", the query's own form of a blank.
    const std::string query = zb::EncodeQueryValue(text);
    address += "%22";
    for (std::size_t at = 0; at < query.size();) {
        if (query.compare(at, 3, "%20") == 0) {
            address += '+';
            at += 3;
        } else {
            address += query[at++];
        }
    }
    address += "%22+star";
    return address;
}
