#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>

// What kind of address a URL is, asked in one place. Schemes compare without regard to case
// (QUrl keeps a scheme as written only when it is not valid).
namespace urlrules {

// http or https: what our HTTP reader, the download service and the playlist look-up take.
bool isHttp(const QUrl& url);
bool isHttpScheme(QStringView scheme);
bool isHttps(const QUrl& url);
bool isPlainHttp(const QUrl& url); // http, not https
// http or https with a host: an address the HTTP reader can dial.
bool isDialableHttp(const QUrl& url);

// Schemes a playlist may lead to: the network streams the engine plays. Anything else a
// playlist names (files, devices, other programs' schemes) is refused.
inline constexpr std::array<QStringView, 7> kStreamSchemes = {
    u"http", u"https", u"rtsp", u"rtsps", u"mms", u"mmsh", u"mmst",
};
// An absolute address with a host and one of kStreamSchemes.
bool isNetworkStream(const QUrl& url);

// Schemes of the addresses compiled into the stream and station tables. The build reads this
// list from here (cmake/KeyUrlTable.cmake) to check a packager's table before it is compiled in.
inline constexpr std::array<QStringView, 4> kTableSchemes = {u"http", u"https", u"rtsp", u"mms"};
// A table address as written: one of kTableSchemes in lower case, "://", a host without
// userinfo, an optional numeric port, then a path, query or fragment; no white space anywhere.
// The build's check of a packager's file uses the same form (kept equal by tst_urlrules).
bool isTableUrl(const QString& url);
// The same form as a regular expression, as the build writes it.
QString tableUrlPattern();

} // namespace urlrules
