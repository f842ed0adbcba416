/*
 * Keeps one set of protocol settings for the process and hands it to the packet reader, so callers
 * pass only bytes. Until settings() runs, decoding expects magic 0 and an unencrypted body. For a
 * typed reply, the header's template gets the expected name from className(), decodes the packet,
 * and has acceptReply() compare the names before setValue() sees the values.
 */
#include "buffer/Message.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>

#include "buffer/BodyCipher.h"

namespace mivat::buffer {

uint16_t _magic = 0;
CryptType _crypt = CryptType::None;
// Leaked on purpose: see Message.h.
std::string& _key = *new std::string;
std::shared_ptr<const crypto::RSAKeyInfo>& _rsaKey = *new std::shared_ptr<const crypto::RSAKeyInfo>;

void Message::settings(uint16_t magic, CryptType crypt, std::string key)
{
    _magic = magic;
    _crypt = crypt;
    _key = std::move(key);
    if (crypt == CryptType::Rsa || crypt == CryptType::RsaMixin) {
        // Reads _key because the parameter has been moved from by now.
        _rsaKey = decodeRsaKey(_key);
    }
}

void Message::settings(uint16_t magic, std::shared_ptr<const crypto::RSAKeyInfo> rsaKey, bool mixin)
{
    _magic = magic;
    _rsaKey = std::move(rsaKey);
    _crypt = mixin ? CryptType::RsaMixin : CryptType::Rsa;
}

bool Message::deserialize(std::vector<container::Any>& values, const uint8_t* data, uint64_t size,
                          std::string& typeName, std::string& callName)
{
    return Packet::parse(values, data, size, _magic, _crypt, _key, _rsaKey.get(), typeName, callName);
}

uint64_t Message::getMessageInfo(const uint8_t* data, uint64_t size, std::string& typeName,
                                 std::string& callName)
{
    return Packet::parseInfo(data, size, typeName, callName);
}

std::string Message::className(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Copies the text before the buffer from __cxa_demangle is freed; if demangling fails, the
    // mangled name is used.
    const std::string full = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);

    // Drop the enclosing namespaces, classes or functions: everything up to
    // the last "::" that is not inside template arguments or a parameter list.
    size_t start = 0;
    // Nesting depth of brackets: in "a::B<c::D>" the first "::" sets start to 3, the second sits
    // at depth 1 and is skipped, giving "B<c::D>".
    int depth = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}

bool Message::acceptReply(const std::vector<container::Any>& values, const std::string& typeName,
                          const std::string& expected)
{
    // Tested first, so a packet without fields is refused even when its type name matches.
    if (typeName.empty() || values.empty()) {
        std::cout << "\nInvalid message buffer." << std::flush;
        return false;
    }
    if (typeName != expected) {
        std::cout << "\nThe type " << typeName << " of the incoming template is incorrect." << std::flush;
        return false;
    }
    return true;
}

} // namespace mivat::buffer
