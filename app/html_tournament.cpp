// The page of a tournament: its table, the ratings with their intervals and the matrix of
// the pairings' scores, all drawn by the page's own script from the data written here.
#include <nlohmann/json.hpp>

#include "app/html_assets.h"
#include "app/html_page.h"

bool WriteTournamentPage(const std::string& path, const std::vector<HtmlStanding>& table,
                         const std::vector<HtmlPairing>& pairings, const std::string& title) {
  using Json = nlohmann::json;
  Json entrants = Json::array();
  for (const HtmlStanding& s : table) {
    entrants.push_back({{"name", s.name},
                        {"duels", s.duels},
                        {"wins", s.wins},
                        {"losses", s.losses},
                        {"draws", s.draws},
                        {"aborted", s.aborted},
                        {"rating", s.rating},
                        {"margin", s.margin}});
  }
  Json pairs = Json::array();
  for (const HtmlPairing& p : pairings) {
    pairs.push_back({{"tank1", p.name1},
                     {"tank2", p.name2},
                     {"wins1", p.wins1},
                     {"wins2", p.wins2},
                     {"draws", p.draws},
                     {"aborted", p.aborted}});
  }
  const Json data = {{"title", title}, {"programs", entrants}, {"pairs", pairs}};
  return WritePageFile(path,
                       AssemblePage(HtmlAsset("tournament.html"), HtmlAsset("tournament.css"),
                                    HtmlAsset("tournament.js"),
                                    data.dump(-1, ' ', false, Json::error_handler_t::replace)),
                       "korvanta tournament");
}
