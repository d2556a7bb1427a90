// cli_web.cpp - `paragon web-token`: the browser remote's pairing token, to
// type into a new browser's pairing form; with --new a new token, which
// unpairs every browser paired so far, in a running server too. Where the
// settings (or --web) give the page's address, the URLs a browser opens
// go beside it, as the server shows them at its start.
#include "cli.h"
#include "platform/failure.h"
#include "web_service.h"

namespace paragon::shell {

int runWebToken(CommandContext& ctx) {
    PairingText text;
    try {
        text = pairingText(ctx.options.renewToken);
    } catch (const platform::Failure& f) {
        throw CommandFailed(std::string("pairing token: ") + f.what());
    }
    ctx.out << text.token << "\n";
    if (ctx.options.web)
        for (const std::string& line : urlLines("browser remote on ", *ctx.options.web, !ctx.options.web->loopback()))
            ctx.err << "paragon: " << line << "\n";
    if (!text.fingerprint.empty()) ctx.err << "paragon: certificate " << text.fingerprint << "\n";
    ctx.err << "paragon: " << (ctx.options.renewToken ? "new token written to " : "kept in ") << text.tokenPath
            << (ctx.options.renewToken ? "; every browser paired before must pair again" : "") << "\n";
    return 0;
}

}  // namespace paragon::shell
