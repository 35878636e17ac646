# The commands and options a manual page documents, one a line: "COMMAND" for each .SS of its
# COMMANDS section, "COMMAND OPTION" for each option named in that subsection, and "- OPTION"
# for each option of its OPTIONS section (those that stand without a command).
#   awk -f options_of_man_page.awk velloran.1
function options(text, owner) {
    while (match(text, /(^|[^A-Za-z0-9_-])--?[a-z][a-z0-9-]*/)) {
        token = substr(text, RSTART, RLENGTH)
        sub(/^[^-]/, "", token)
        print owner " " token
        text = substr(text, RSTART + RLENGTH)
    }
}
/^\.\\"/ { next }
{
    gsub(/\\-/, "-")
    gsub(/\\f[BIRP]/, "")
    gsub(/\\f\([A-Z][A-Z]/, "")
}
/^\.SH / { section = $2; gsub(/"/, "", section); command = ""; next }
section == "COMMANDS" && /^\.SS / { command = $2; gsub(/"/, "", command); print command; next }
section == "COMMANDS" && command != "" { options($0, command) }
section == "OPTIONS" { options($0, "-") }
