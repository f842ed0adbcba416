#include "configuration/Configuration.h"

#include <fstream>

namespace mivat {

namespace {

// Longest piece handled as one line, as a 4096-byte line buffer allows.
constexpr size_t kMaxPiece = 4095;

// Reads up to kMaxPiece bytes, stopping after a line feed. False at the end.
bool readPiece(std::istream& in, std::string& piece)
{
    piece.clear();
    std::istream::int_type c;
    while (piece.size() < kMaxPiece && (c = in.get()) != std::istream::traits_type::eof()) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

// Removes leading then trailing characters of `set` from `text`.
void trimSet(std::string& text, const char* set)
{
    const auto first = text.find_first_not_of(set);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, first);
    text.erase(text.find_last_not_of(set) + 1);
}

// Removes leading then trailing whole copies of `sequence`.
void trimSequence(std::string& text, const std::string& sequence)
{
    size_t start = 0;
    while (text.compare(start, sequence.size(), sequence) == 0)
        start += sequence.size();
    text.erase(0, start);
    while (text.size() >= sequence.size()
           && text.compare(text.size() - sequence.size(), sequence.size(), sequence) == 0)
        text.erase(text.size() - sequence.size());
}

} // namespace

Configuration::Configuration(const std::string& path)
{
    std::ifstream in(path);
    if (!in.is_open()) {
        std::ofstream create(path);
        if (!create.is_open())
            return;
        create.close();
        in.open(path);
        if (!in.is_open())
            return;
    }
    std::string piece;
    while (readPiece(in, piece)) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        values_[trim_all(piece.substr(0, equals))] = trim_all(piece.substr(equals + 1));
    }
}

std::string Configuration::trim_all(const std::string& text)
{
    std::string result = text;
    trimSet(result, " ");
    trimSequence(result, "\xE3\x80\x80");
    trimSet(result, "\t");
    trimSet(result, "\v");
    trimSet(result, "\r\n");
    trimSet(result, "\r");
    trimSet(result, "\n");
    return result;
}

const std::string& Configuration::value(const std::string& key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}

} // namespace mivat
