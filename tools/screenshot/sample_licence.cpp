/*
 * Holds one sample terms text per language code in a fixed table and returns the entry whose code
 * matches, falling back to the table's first entry. The texts are string literals, so the returned
 * pointer stays valid for the whole run.
 */
#include "tools/screenshot/sample_licence.h"

namespace screenshot {
namespace {

// A language code and its licence text, both string literals.
struct Licence {
  const char* code;
  const char* text;
};

// The first entry is the fallback for unknown codes, so moving another one to the front changes
// what they get. The texts use only heading, ordered-list and list-item tags. Where a hex escape
// is followed by the letter a, the literal is split in two, because a hex escape would otherwise
// swallow that following hex digit.
const Licence kLicences[] = {
    {"en",
     "<h1>Talvex Online Terms of Use</h1>"
     "Please read these terms carefully before you install Talvex Online. By installing "
     "or playing the game you agree to them."
     "<ol>"
     "<li>The game client is licensed, not sold, to you for personal, non-commercial use.</li>"
     "<li>You may not copy, modify or distribute the client, or use cheats, bots or other "
     "software that changes the game.</li>"
     "<li>Your account belongs to you alone; keep your password secret.</li>"
     "<li>We may update the game and these terms; the launcher installs updates "
     "automatically.</li>"
     "</ol>"
     "The full terms are available on our website."},
    {"de",
     "<h1>Nutzungsbedingungen von Talvex Online</h1>"
     "Bitte lesen Sie diese Bedingungen sorgf\xc3\xa4ltig, bevor Sie Talvex Online "
     "installieren. Mit der Installation oder dem Spielen stimmen Sie ihnen zu."
     "<ol>"
     "<li>Der Spielclient wird Ihnen zur pers\xc3\xb6nlichen, nicht kommerziellen Nutzung "
     "lizenziert, nicht verkauft.</li>"
     "<li>Sie d\xc3\xbcrfen den Client nicht kopieren, ver\xc3\xa4ndern oder weitergeben und "
     "keine Cheats, Bots oder andere Software verwenden, die das Spiel ver\xc3\xa4ndert.</li>"
     "<li>Ihr Konto geh\xc3\xb6rt nur Ihnen; halten Sie Ihr Passwort geheim.</li>"
     "<li>Wir k\xc3\xb6nnen das Spiel und diese Bedingungen aktualisieren; der Launcher "
     "installiert Updates automatisch.</li>"
     "</ol>"
     "Die vollst\xc3\xa4ndigen Bedingungen finden Sie auf unserer Website."},
    {"es",
     "<h1>Condiciones de uso de Talvex Online</h1>"
     "Lea atentamente estas condiciones antes de instalar Talvex Online. Al instalar el "
     "juego o jugar, usted las acepta."
     "<ol>"
     "<li>El cliente del juego se le concede bajo licencia, no se le vende, para uso personal "
     "y no comercial.</li>"
     "<li>No puede copiar, modificar ni distribuir el cliente, ni usar trucos, bots u otro "
     "software que modifique el juego.</li>"
     "<li>Su cuenta es solo suya; mantenga su contrase\xc3\xb1" "a en secreto.</li>"
     "<li>Podemos actualizar el juego y estas condiciones; el lanzador instala las "
     "actualizaciones autom\xc3\xa1ticamente.</li>"
     "</ol>"
     "Las condiciones completas est\xc3\xa1n disponibles en nuestro sitio web."},
};

}  // namespace

// Linear search with an exact, case-sensitive comparison, so "EN", "en-US" or an empty code all
// get the first entry.
const char* SampleLicence(const std::string& code) {
  for (const Licence& licence : kLicences)
    if (code == licence.code) return licence.text;
  return kLicences[0].text;
}

}  // namespace screenshot
