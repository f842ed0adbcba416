#include "buffer/BodyCipher.h"

namespace mivat::buffer {

bool encryptBody(CryptType type, const std::string& /*key*/, const crypto::RSAKeyInfo* /*rsaKey*/,
                 const uint8_t* plain, uint64_t size, std::vector<uint8_t>& out)
{
    switch (type) {
    case CryptType::None:
        out.assign(plain, plain + size);
        return true;
    case CryptType::Xtea:
    case CryptType::Aes128Cbc:
    case CryptType::Rsa:
    case CryptType::RsaMixin:
        break;
    }
    return false;
}

bool decryptBody(CryptType type, const std::string& /*key*/, const crypto::RSAKeyInfo* /*rsaKey*/,
                 const uint8_t* body, uint64_t size, std::vector<uint8_t>& out)
{
    switch (type) {
    case CryptType::None:
        out.assign(body, body + size);
        return true;
    case CryptType::Xtea:
    case CryptType::Aes128Cbc:
    case CryptType::Rsa:
    case CryptType::RsaMixin:
        break;
    }
    return false;
}

std::shared_ptr<const crypto::RSAKeyInfo> decodeRsaKey(const std::string& /*keyText*/)
{
    return nullptr;
}

} // namespace mivat::buffer
