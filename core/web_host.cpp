#include "core/web_host.h"

#include "core/build_config.h"
#include "core/global_state.h"
#include "core/settings.h"

namespace {

std::string stored_web_host()
{
    std::string host;
    reg_read("general", "web_host", host, web_host_name_limit + 1);
    return host;
}

std::string authority_of(std::string host)
{
    // An IPv6 literal needs its brackets in a Host line and an address.
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    int port = web_host_port();
    // The default port 80 is left out, giving just "host".
    return port == web_port_default ? host : host + ":" + std::to_string(port);
}

} // namespace

std::string web_host_name()
{
    std::string host = stored_web_host();
    if (host.empty())
        host = g_server_host.get();
    return host;
}

int web_host_port()
{
    int port = web_port_default;
    reg_read_int_or_default("general", "web_port", port, web_port_default);
    // A stored 0 or 70000 reads as 80.
    return port >= 1 && port <= 65535 ? port : web_port_default;
}

std::string web_host_authority() { return authority_of(web_host_name()); }

std::string web_host_url(const std::string& path) { return "http://" + web_host_authority() + path; }

std::string package_host_name()
{
    std::string host = stored_web_host();
    return host.empty() ? std::string(TAMBLO_WEB_HOST) : host;
}

std::string package_authority() { return authority_of(package_host_name()); }

std::string package_url(const std::string& path) { return "http://" + package_authority() + path; }
