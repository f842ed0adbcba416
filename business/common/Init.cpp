#include "common/Init.h"

#include "buffer/Message.h"
#include "common/Globals.h"
#include "crypto/RSAKeyInfo.h"

#include <csignal>
#include <memory>

namespace zemto::business {

void init(const std::string& folder)
{
    // A write to a socket whose peer has gone must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    loadConfig(folder);

    const zemto::Config settings = configSnapshot();
    if (settings.protocolCrypt) {
        mivat::buffer::Message::settings(
            settings.protocolMagic,
            std::make_shared<const mivat::crypto::RSAKeyInfo>(settings.sysPublicKey), true);
    } else {
        mivat::buffer::Message::settings(settings.protocolMagic, mivat::buffer::CryptType::None, "");
    }
}

} // namespace zemto::business
