# bash completion for glintfold
_glintfold() {
  local cur prev words cword
  _init_completion || return
  local switches="--show-library --show-mini --show-settings --request-permission --replace --wayland --x11 --help --version"
  case "${words[1]}" in
    capture)
      [ "$cword" -eq 2 ] && COMPREPLY=($(compgen -W "--clipboard" -- "$cur"))
      return ;;
    list)
      [ "$cword" -eq 2 ] && _filedir -d
      return ;;
    text)
      _filedir '@(png|jpg|jpeg)'
      return ;;
    search)
      if [ "$prev" = --from ]; then _filedir -d; elif [[ "$cur" == -* ]]; then COMPREPLY=($(compgen -W "--from" -- "$cur")); fi
      return ;;
    export-pdf)
      case "$prev" in
        --page) COMPREPLY=($(compgen -W "fit a4" -- "$cur")); return ;;
        --from) _filedir -d; return ;;
      esac
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "--page --searchable --plain --from" -- "$cur"))
      else
        _filedir pdf
      fi
      return ;;
  esac
  if [ "$cword" -eq 1 ]; then
    COMPREPLY=($(compgen -W "capture list export-pdf search text $switches" -- "$cur"))
  else
    COMPREPLY=($(compgen -W "$switches" -- "$cur"))
  fi
}
complete -F _glintfold glintfold
