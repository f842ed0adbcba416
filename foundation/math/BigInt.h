#pragma once

#include <cstdint>

namespace mivat::math::bigint {

// A fixed-capacity integer: 200 words of 32 bits (6400 bits), least
// significant word first, read as one two's-complement number. The value is
// negative exactly when bit 31 of word 199 is set, so a negative value always
// has length 200. Arithmetic wraps modulo 2^6400 without notice.
//
// Invariants every constructor and operator keeps:
//  - 1 <= length <= 200 and every word at index length or above is 0;
//  - normal form: word length - 1 is not 0 unless the value is zero, which
//    has length 1. Equality compares lengths first and relies on this.
//
// Inputs that have no result are refused with an exception instead of
// undefined behaviour: std::domain_error for division by zero, a modulus too
// long for the Barrett constant (more than 99 words), the magnitude of
// -2^6399 where an algorithm needs it, and searches that could never end;
// std::invalid_argument / std::out_of_range for counts and indices outside
// the capacity.
class BigInt {
public:
    static constexpr int32_t maxLength = 200;

    int32_t length;
    uint32_t words[maxLength];

    // Three values of a Lucas sequence, all residues modulo n: U_k, V_k and Q^k.
    struct LucasTerms;

    BigInt();
    explicit BigInt(unsigned long long value);
    BigInt(const BigInt& other);
    // count words, the first element the most significant. At most the first
    // 200 elements are used; a negative count is refused.
    BigInt(const uint32_t* data, int32_t count);
    // As above, or with the first element the least significant when the flag is set.
    BigInt(const uint32_t* data, int32_t count, bool leastSignificantFirst);
    // count bytes, big-endian. Longer input than 800 bytes keeps its last 800
    // bytes, i.e. the value modulo 2^6400; a negative count is refused.
    BigInt(const uint8_t* data, int32_t count);
    BigInt& operator=(const BigInt& other);
    ~BigInt() = default;

    // Clears the value to zero (length 1).
    void init();

    // Shift a word buffer of bufferLength words in place; bits leaving the
    // buffer are lost. Return the used length of the result (at least 1).
    static int32_t shiftLeft(uint32_t* buffer, int32_t bufferLength, int32_t bits);
    static int32_t shiftRight(uint32_t* buffer, int32_t bufferLength, int32_t bits);

    // Long division of the words of dividend by the words of divisor, both
    // read as unsigned numbers. singleByteDivide uses word 0 of the divisor.
    static void singleByteDivide(BigInt dividend, BigInt divisor, BigInt& quotient, BigInt& remainder);
    static void multiByteDivide(BigInt dividend, BigInt divisor, BigInt& quotient, BigInt& remainder);

    // Modular arithmetic, random numbers and conversions.
    BigInt modPow(BigInt exponent, BigInt modulus) const;
    static BigInt barrettReduction(BigInt x, BigInt n, BigInt mu);
    BigInt gcd(const BigInt& other) const;
    BigInt modInverse(BigInt modulus) const;
    void genRandomBits(int32_t bits);
    BigInt genCoPrime(int32_t bits) const;
    int32_t bitCount();
    BigInt sqrt();
    BigInt abs() const;
    static long long abs(long long value);
    void getBytes(uint8_t* out) const;
    int32_t getBytesRemovedZero(uint8_t* out, int32_t clearCount);
    void setBit(uint32_t index);
    void unsetBit(uint32_t index);
    int32_t intValue() const;
    int64_t longValue() const;

    // Primality tests and prime generation.
    static int32_t jacobi(BigInt a, BigInt b);
    static BigInt genPseudoPrime(int32_t bits, int32_t confidence);
    bool isProbablePrime(int32_t confidence) const;
    bool isProbablePrime() const;
    bool fermatLittleTest(int32_t confidence) const;
    bool rabinMillerTest(int32_t confidence) const;
    bool solovayStrassenTest(int32_t confidence) const;
    bool lucasStrongTest() const;
    static LucasTerms lucasSequence(BigInt P, BigInt Q, BigInt k, BigInt n);
    static LucasTerms lucasSequenceHelper(BigInt P, BigInt Q, BigInt k, BigInt n, BigInt mu, int32_t s);
    static bool lucasStrongTestHelper(BigInt n);

private:
    bool negative() const { return (words[maxLength - 1] & 0x80000000u) != 0; }
    bool isZero() const { return length == 1 && words[0] == 0; }
    bool isOne() const { return length == 1 && words[0] == 1; }
    void normalize();
    int32_t bitLength() const;
    // floor(b^(2k) / n) for b = 2^32 and n of k words: the constant of
    // barrettReduction. n must be positive and at most 99 words long.
    static BigInt barrettConstant(const BigInt& n);
};

struct BigInt::LucasTerms {
    BigInt u; // U_k mod n
    BigInt v; // V_k mod n
    BigInt q; // Q^k mod n
};

BigInt operator+(const BigInt& a, const BigInt& b);
BigInt operator-(const BigInt& a, const BigInt& b);
// Prefix increment and decrement: change the operand, return its new value.
BigInt operator++(BigInt& a);
BigInt operator--(BigInt& a);
BigInt operator-=(BigInt& a, const BigInt& b);
BigInt operator-(const BigInt& a);
BigInt operator~(const BigInt& a);
BigInt operator*(const BigInt& a, const BigInt& b);
// Quotient truncated toward zero; the remainder has the dividend's sign.
// -2^6399, whose negation is itself, counts as smaller than every
// non-negative value: -2^6399 / b is 0 and -2^6399 % b is -2^6399.
BigInt operator/(const BigInt& a, const BigInt& b);
BigInt operator%(const BigInt& a, const BigInt& b);
// Shifts by bits <= 0 return the value unchanged; >> is floor(a / 2^bits).
BigInt operator<<(const BigInt& a, int32_t bits);
BigInt operator>>(const BigInt& a, int32_t bits);
BigInt operator&(const BigInt& a, const BigInt& b);
BigInt operator|(const BigInt& a, const BigInt& b);
BigInt operator^(const BigInt& a, const BigInt& b);
bool operator==(const BigInt& a, const BigInt& b);
bool operator!=(const BigInt& a, const BigInt& b);
bool operator>(const BigInt& a, const BigInt& b);
bool operator<(const BigInt& a, const BigInt& b);
bool operator>=(const BigInt& a, const BigInt& b);
bool operator<=(const BigInt& a, const BigInt& b);

} // namespace mivat::math::bigint
