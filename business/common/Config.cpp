/*
 * Fills the settings record from the configuration file, one typed read per key, and publishes the
 * platform id to the rest of the process. The reads go straight into the live record with no
 * temporary copy, so a record shared between threads needs a lock around the load, as loadConfig
 * holds one.
 */
#include "common/Config.h"

#include "common/Globals.h"
#include "configuration/Configuration.h"
#include "crypto/RSA.h"

#include <stdexcept>

namespace zemto {

void Config::load(const std::string& path)
{
    const mivat::Configuration file(path);

    sysName = file.get<std::string>("sys.name");
    sysVersionNo = file.get<std::string>("sys.versionNo");
    const mivat::crypto::RSAKeyInfo publicKey =
        mivat::crypto::RSA::decodeKey(file.get<std::string>("sys.security.publicKey"));
    // The key is decoded into a local and checked first, so an unusable text leaves the previous
    // sysPublicKey in place, although sysName and sysVersionNo have already been replaced.
    if (!mivat::crypto::RSA::isUsable(publicKey)) {
        throw std::invalid_argument("sys.security.publicKey does not hold a valid key text");
    }
    sysPublicKey = publicKey;
    protocolMagic = file.get<unsigned short>("sys.protocol.magic");
    protocolCrypt = file.get<bool>("sys.protocol.crypt");
    // The key is spelled "protocal" in every deployed file.
    protocolKeepAlive = file.get<bool>("sys.protocal.keepAlive");
    authHost = file.get<std::string>("server.host.authentication");
    authPort = file.get<unsigned short>("server.port.authentication");
    cloudPort = file.get<unsigned short>("server.port.cloud");
    imPort = file.get<unsigned short>("server.port.im");
    filePort = file.get<unsigned short>("server.port.file");
    isvGatewayUrl = file.get<std::string>("isv.gateway.url");
    clientIsNormal = file.get<unsigned short>("client.isnormal");
    clientProductId = file.get<unsigned int>("client.productId");
    // The key is spelled "clinet" in every deployed file.
    syncInterval = file.get<unsigned int>("clinet.synchrodata.interval");
    clientPublicKey = file.get<std::string>("client.security.publicKey");
    clientPriDatabaseVersionNo = file.get<std::string>("client.pridatabase.versionNo");
    clientPubDatabaseVersionNo = file.get<std::string>("client.pubdatabase.versionNo");
    appPriDatabaseVersionNo = file.get<std::string>("app.pridatabase.versionNo");
    appPubDatabaseVersionNo = file.get<std::string>("app.pubdatabase.versionNo");
    clientPlatformId = file.get<unsigned long long>("client.platformId");
    // Reached only when every read above succeeded; a load that throws leaves the global at its
    // earlier value, which is 1 before the first successful load.
    g_clientPlatform = clientPlatformId;
}

} // namespace zemto
