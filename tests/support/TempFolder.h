#pragma once

// A private temporary folder for one test or suite, removed with everything
// in it when the object goes. Its name starts with `prefix`; it is made in
// `parent`, or in the temporary folder ($TMPDIR or /tmp) when none is given.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zemto::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "zemto-test", const std::string& parent = {})
    {
        const std::filesystem::path folder = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
        std::string pattern = (folder / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace zemto::test
