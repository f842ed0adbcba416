#pragma once

#include "crypto/RSAKeyInfo.h"

#include <string>

namespace zemto {

// The client's settings from "zemto.client.conf", one field per key.
// Every key is required; load() stops at the first missing one.
struct Config {
    std::string sysName;                     // "sys.name"
    std::string sysVersionNo;                // "sys.versionNo"
    mivat::crypto::RSAKeyInfo sysPublicKey;  // "sys.security.publicKey", decoded at load
    unsigned short protocolMagic = 0;        // "sys.protocol.magic"
    bool protocolCrypt = false;              // "sys.protocol.crypt"
    bool protocolKeepAlive = false;          // "sys.protocal.keepAlive"
    std::string authHost;                    // "server.host.authentication"
    unsigned short authPort = 0;             // "server.port.authentication"
    unsigned short cloudPort = 0;            // "server.port.cloud"
    unsigned short imPort = 0;               // "server.port.im"
    unsigned short filePort = 0;             // "server.port.file"
    std::string isvGatewayUrl;               // "isv.gateway.url"
    unsigned short clientIsNormal = 0;       // "client.isnormal"
    unsigned int clientProductId = 0;        // "client.productId"
    unsigned int syncInterval = 0;           // "clinet.synchrodata.interval", milliseconds
    std::string clientPublicKey;             // "client.security.publicKey"
    std::string clientPriDatabaseVersionNo;  // "client.pridatabase.versionNo"
    std::string clientPubDatabaseVersionNo;  // "client.pubdatabase.versionNo"
    std::string appPriDatabaseVersionNo;     // "app.pridatabase.versionNo"
    std::string appPubDatabaseVersionNo;     // "app.pubdatabase.versionNo"
    unsigned long long clientPlatformId = 0; // "client.platformId"

    // Fills the record from the file at `path` (created empty when missing),
    // in the order above, and copies the platform id into g_clientPlatform.
    // A missing key throws std::out_of_range("map::at:  key not found"), and a
    // "sys.security.publicKey" that holds no usable RSA key text throws
    // std::invalid_argument, whether or not encryption is on; the fields read
    // before the failure keep their new values, the rest their old ones.
    void load(const std::string& path);
};

} // namespace zemto
