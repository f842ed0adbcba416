#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform_double {

struct SeedUser;

// The company and application data that the heartbeats mirror: one table per
// mirrored table of the client, rows by id. Every change stamps the row with
// the next data version of the whole company, so a client that sends the
// version it holds for a table gets exactly the rows changed since.
// Deleted rows stay as tombstones ("is_deleted": 1) until the next reseed.
class Company {
public:
    using Value = std::variant<long long, std::string>;
    using Fields = std::vector<std::pair<std::string, Value>>;

    struct Row {
        long long id = 0;
        long long dataVersion = 0;
        bool deleted = false;
        Fields fields; // every column but id and data_version, in column order
    };

    // The twelve table names, in the order of the full heartbeat's reply.
    static const std::vector<std::string>& tableNames();

    // Inserts or replaces a row; returns its new data version.
    long long put(const std::string& table, long long id, Fields fields);
    // Changes one column of a row that exists and is not deleted; its new
    // data version, or nothing.
    std::optional<long long> change(const std::string& table, long long id, const std::string& column,
                                    Value value);
    // Marks a row deleted; its new data version, or nothing when it does not exist.
    std::optional<long long> remove(const std::string& table, long long id);

    const Row* find(const std::string& table, long long id) const;
    const std::map<long long, Row>& rows(const std::string& table) const;

    // The rows of `table` changed after `version`, oldest first, as the reply
    // text of a heartbeat ({"<table>":[...]}); "" when nothing changed.
    std::string changesSince(const std::string& table, unsigned long long version) const;

    // The last data version handed out.
    long long version() const { return version_; }

    // Fills the tables with a small demo company around `user`: departments,
    // employees (the user among them), manager, domain, the application
    // catalogue with its types, an installed application, head images and
    // users. The company sits in region 1/1/1 of the template database.
    void seed(const SeedUser& user);

    // Adds `count` employees (ids from 900001 on) to the seeded company.
    void addEmployees(int count);

private:
    std::map<std::string, std::map<long long, Row>> tables_;
    long long version_ = 0;
};

} // namespace platform_double
