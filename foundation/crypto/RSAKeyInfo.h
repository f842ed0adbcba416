#pragma once

#include <string.h> // explicit_bzero

#include "math/BigInt.h"

namespace mivat::crypto {

// One RSA key, public or private alike: a modulus and the exponent to raise
// to (e in a public key, d in a private one). A plain value: copied into
// every operation, owning nothing outside itself. The default key has both
// numbers zero and no operation accepts it.
//
// The exponent may be a private one, so every copy wipes it when it dies.
class RSAKeyInfo {
public:
    RSAKeyInfo() = default;
    RSAKeyInfo(const math::bigint::BigInt& n, const math::bigint::BigInt& e) : modulus(n), exponent(e) {}
    RSAKeyInfo(const RSAKeyInfo&) = default;
    RSAKeyInfo& operator=(const RSAKeyInfo&) = default;
    ~RSAKeyInfo() { explicit_bzero(exponent.words, sizeof exponent.words); }

    math::bigint::BigInt modulus;
    math::bigint::BigInt exponent;
};

} // namespace mivat::crypto
