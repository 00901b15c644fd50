# fish completion of corvane's command line: an option, else the directory, file or pattern to
# list, which fish completes itself from the file system and quotes as it quotes any name.
complete --command corvane --short-option h --long-option help --description 'Show the usage text and exit'
complete --command corvane --long-option version --description 'Show the version and exit'
