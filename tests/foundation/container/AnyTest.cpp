/*
 * Checks that Any keeps a value under its exact type, copies it deeply, hands it over on move and
 * refuses a cast to another type. A shared template stores a value, reads it back and repeats this
 * on a copy, once for each type listed. The failure table runs each wrong cast on a fresh copy and
 * checks the exception, the line printed to standard output and the unchanged held type.
 */
#include "container/Any.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>

using mivat::container::Any;

namespace {

// The requested type comes first and the held type second. The line starts with a line break and
// has none at the end, which matters because the captured output is compared exactly.
std::string castLine(const std::type_info& wanted, const std::type_info& held)
{
    return std::string("\ncan not cast ") + wanted.name() + " to " + held.name();
}

template <typename T>
void expectHolds(const T& value)
{
    SCOPED_TRACE(typeid(T).name());
    Any any(value);
    EXPECT_FALSE(any.empty());
    EXPECT_EQ(any.type(), typeid(T));
    EXPECT_EQ(any.cast<T>(), value);

    const Any copy(any);
    EXPECT_EQ(copy.type(), typeid(T));
    EXPECT_EQ(copy.cast<T>(), value);
}

} // namespace

TEST(AnyTest, HoldsEachWireTypeExactly)
{
    expectHolds<char>('x');
    expectHolds<unsigned char>(0xFF);
    expectHolds<short>(-7);
    expectHolds<unsigned short>(0xFFFF);
    expectHolds<int>(-123456);
    expectHolds<unsigned int>(0xDEADBEEF);
    expectHolds<long long>(-1099511627776LL);
    expectHolds<unsigned long long>(0xFFFFFFFFFFFFFFFFULL);
    expectHolds<float>(1.5f);
    expectHolds<double>(-2.25);
    expectHolds<long double>(1.0L / 3);
    expectHolds<bool>(true);
    // The explicit length 18 keeps the zero byte and the text after it; building from the literal
    // alone would stop after ten characters.
    expectHolds<std::string>(std::string("text with \0 inside", 18));
}

TEST(AnyTest, DefaultIsEmptyWithVoidType)
{
    const Any any;
    EXPECT_TRUE(any.empty());
    EXPECT_EQ(any.type(), typeid(void));
    const Any copy(any);
    EXPECT_TRUE(copy.empty());
}

TEST(AnyTest, CopiesDoNotShareTheValue)
{
    Any original(std::string("abc"));
    Any copy(original);
    // cast returns a reference to the held value, so this changes the copy in place. A holder
    // shared between both objects would show the change in original as well.
    copy.cast<std::string>() += "def";
    EXPECT_EQ(original.cast<std::string>(), "abc");
    EXPECT_EQ(copy.cast<std::string>(), "abcdef");

    Any assigned(5);
    assigned = original; // replaces an int holder by a string holder
    original.cast<std::string>() = "changed";
    EXPECT_EQ(assigned.type(), typeid(std::string));
    EXPECT_EQ(assigned.cast<std::string>(), "abc");

    assigned = Any(); // assigning an empty Any empties the target
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(assigned.type(), typeid(void));

    // Assigning through the reference makes source and target the same object. The value would be
    // lost if assignment released the old holder before copying from it.
    Any& self = copy;
    copy = self;
    EXPECT_EQ(copy.cast<std::string>(), "abcdef");
}

TEST(AnyTest, MoveLeavesTheSourceEmpty)
{
    Any source(std::string("payload"));
    Any target(std::move(source));
    EXPECT_EQ(target.cast<std::string>(), "payload");
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.type(), typeid(void));

    Any other(1.0);
    other = std::move(target);
    EXPECT_EQ(other.cast<std::string>(), "payload");
    EXPECT_TRUE(target.empty());
}

TEST(AnyTest, CastToAnyOtherTypeFailsWithLineAndBadCast)
{
    struct Case {
        const char* name;
        Any held;
        std::function<void(Any&)> cast;
        // type_info cannot be copied, so the table keeps a reference; typeid objects live until
        // the program ends.
        const std::type_info& wanted;
    };
    const Case cases[] = {
        {"int as short, though it fits", Any(7), [](Any& a) { a.cast<short>(); }, typeid(short)},
        {"int as unsigned int", Any(7), [](Any& a) { a.cast<unsigned int>(); }, typeid(unsigned int)},
        {"int as long long", Any(7), [](Any& a) { a.cast<long long>(); }, typeid(long long)},
        {"unsigned char as char", Any(static_cast<unsigned char>(1)),
         [](Any& a) { a.cast<char>(); }, typeid(char)},
        {"double as float", Any(1.0), [](Any& a) { a.cast<float>(); }, typeid(float)},
        {"string as int", Any(std::string("7")), [](Any& a) { a.cast<int>(); }, typeid(int)},
        {"empty as int", Any(), [](Any& a) { a.cast<int>(); }, typeid(int)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the casts take a mutable Any, so each case works on its own copy.
        Any any = c.held;
        const std::type_info& heldType = any.type();
        // The capture must end before the next case starts another. EXPECT_THROW does not return
        // on failure, so GetCapturedStdout is reached either way.
        testing::internal::CaptureStdout();
        EXPECT_THROW(c.cast(any), std::bad_cast);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), castLine(c.wanted, heldType));
        EXPECT_EQ(any.type(), heldType); // unchanged by the failed cast
    }
}
