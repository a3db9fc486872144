; 07ALARM: a guard. Shoots
; down all four lines with
; its turret, and steps
; aside when shot at.
         IFSHT AWAY
GUARD    MOV B,0
         SEEK F,TANK
         JZ AIM
         MOV B,1
         SEEK R,TANK
         JZ AIM
         MOV B,2
         SEEK B,TANK
         JZ AIM
         MOV B,-1
         SEEK L,TANK
         JZ AIM
         WAIT
         JMP GUARD
AIM      MOV C,X
TURN     TRDIR A
         CMP A,B
         JZ FIRE1
         TRGT 1
         JMP TURN
FIRE1    FILO C
         JMP GUARD
AWAY     TOUCH R,EMPTY
         JNZ AWAY2
         RIGHT 1
         FORWD 1
         LEFT 1
         IRET
AWAY2    LEFT 1
         FORWD 1
         RIGHT 1
         IRET
