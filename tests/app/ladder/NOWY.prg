; NOWY: a first program.
START    SEEK F,TANK
         JZ SHOOT
         TOUCH F,EMPTY
         JNZ TURN
         FORWD 1
         JMP START
SHOOT    FILO X
         JMP START
TURN     RIGHT 1
         JMP START
