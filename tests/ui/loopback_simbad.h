#pragma once
// A SIMBAD on 127.0.0.1 for tests of the running program: identifier queries and position
// queries are answered from pages the test sets, with the service's "not found" page for
// anything else. It records what was asked, in order.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "simbad.h"

namespace uitest {

// An object page in the service's layout: main identifier, ICRS position, an optional V flux
// and the identifier list ("catalogue", "identifier" pairs).
inline std::string SimbadObjectPage(const std::string& mainId, const std::string& position, const std::string& vFlux,
                                    const std::vector<std::pair<std::string, std::string>>& ids) {
    std::string page =
        "<html><body><table><tr><td valign=\"top\" id=\"basic_data\"><table>\n"
        "<tr><td><font size=\"+2\"><b>" + mainId + "</b></font></td></tr>\n"
        "<tr><td>ICRS coord. (ep=J2000) :</td><td><tt>" + position +
        " <span class=\"small\">(Optical)</span></tt></td></tr>\n"
        "<tr><td>Gal coord. (ep=J2000) :</td><td><tt>0 0</tt></td></tr>\n"
        "<tr><td>Fluxes (1) :</td></tr>\n<tr><td><table>\n";
    if (!vFlux.empty()) page += "<tr><td><tt>V " + vFlux + " [0.03] </tt></td><td><tt>~</tt></td></tr>\n";
    page += "</table></td></tr>\n</table></td></tr></table>\n<table><tr><td>Identifiers (" +
            std::to_string(ids.size()) + ") :</td></tr></table>\n<table>\n";
    for (const auto& [catalogue, id] : ids) {
        page += "<tr><td><tt><a href=\"https://cds.unistra.fr/cgi-bin/Dic-Simbad?" + catalogue + "\">" + catalogue +
                "</a> " + id + " </tt></td></tr>\n";
    }
    return page + "</table></body></html>\n";
}

// An HTTP server on a free 127.0.0.1 port, serving on a thread of its own from Start until it is
// destroyed. Its owner adds the handlers before Start and declares it last, so that it stops
// before what the handlers use goes.
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Handlers() { return server_; }
    void Start(const std::string& what) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no loopback port for the " + what);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

class LoopbackSimbad {
public:
    LoopbackSimbad() {
        server_.Handlers().Get("/simbad/sim-id", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(req.get_param_value("Ident"), idPages_, res);
        });
        server_.Handlers().Get("/simbad/sim-coo", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(req.get_param_value("Coord"), positionPages_, res);
        });
        server_.Start("SIMBAD stand-in");
    }
    LoopbackSimbad(const LoopbackSimbad&) = delete;
    LoopbackSimbad& operator=(const LoopbackSimbad&) = delete;

    // The page for an identifier query (the identifier as the program sends it).
    void AnswerID(const std::string& identifier, std::string page) {
        std::lock_guard lock(mutex_);
        idPages_[identifier] = std::move(page);
    }
    // The page for a position query ("RA Dec" as the program sends it).
    void AnswerPosition(const std::string& coordinates, std::string page) {
        std::lock_guard lock(mutex_);
        positionPages_[coordinates] = std::move(page);
    }
    zb::SimbadSettings Settings() const {
        zb::SimbadSettings settings;
        settings.serviceUrl = server_.Url();
        settings.http.totalTimeout = std::chrono::seconds(10);
        return settings;
    }
    // "id <identifier>" and "coo <coordinates>", in the order asked.
    std::vector<std::string> Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    void Reply(const std::string& key, const std::map<std::string, std::string>& pages, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        asked_.push_back((&pages == &idPages_ ? "id " : "coo ") + key);
        const auto found = pages.find(key);
        res.set_content(found != pages.end() ? found->second
                                             : "<html><body><font color=\"red\"><b>!! Identifier not found in the "
                                               "database : " + key + "</b></font></body></html>",
                        "text/html");
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> idPages_;
    std::map<std::string, std::string> positionPages_;
    std::vector<std::string> asked_;
    LoopbackServer server_;
};

}  // namespace uitest
