# bash completion of corvane's command line: an option in the first place, else the directory,
# file or pattern to list, which bash completes itself from the file system and quotes as it
# quotes any name (-o default).
_corvane() {
  COMPREPLY=()
  local word=${COMP_WORDS[COMP_CWORD]}
  if ((COMP_CWORD == 1)) && [[ $word == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-h --help --version --' -- "$word")
  fi
}
complete -o default -F _corvane corvane
