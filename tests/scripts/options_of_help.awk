# The commands and options "velloran --help" lists, in the form of options_of_man_page.awk:
# "COMMAND" for each command of its Commands list, "COMMAND OPTION" for each option named in
# that command's lines, "- OPTION" for the options that stand without a command.
# A command's lines start two spaces in; its further lines are indented deeper.
#   velloran --help | awk -f options_of_help.awk
function options(text, owner) {
    while (match(text, /(^|[^A-Za-z0-9_-])--?[a-z][a-z0-9-]*/)) {
        token = substr(text, RSTART, RLENGTH)
        sub(/^[^-]/, "", token)
        print owner " " token
        text = substr(text, RSTART + RLENGTH)
    }
}
/Commands:$/ { inList = 1; next }
inList && /^$/ { exit }
inList && /^  [a-z]/ { command = $1; print command; options(substr($0, length($1) + 3), command); next }
inList && /^  -/ { command = "-"; options($1, command); next }
inList && command != "" { options($0, command) }
