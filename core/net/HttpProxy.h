#pragma once

#include <QByteArrayView>
#include <QUrl>

// The proxy a request goes through, from the same environment settings the engine honours for
// streams: http_proxy for http (and for https when https_proxy is not set), https_proxy for https,
// no_proxy for the hosts that are reached directly (a comma or blank separated list of names and
// domain suffixes, "*" for all). Only http:// proxies are taken.
namespace httpproxy {

struct Settings
{
    QByteArray http;
    QByteArray https;
    QByteArray noProxy;
};

Settings fromEnvironment();

// The proxy for `target`; an invalid QUrl when it goes direct.
QUrl proxyFor(const QUrl& target, const Settings& settings);

} // namespace httpproxy
